#include "platform/x11/keychord.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {
// Qt's key and modifier bits (Qt::Key, Qt::KeyboardModifier), spelled out so that this file
// needs no Qt Gui.
constexpr int kQtShift = 0x02000000;
constexpr int kQtControl = 0x04000000;
constexpr int kQtAlt = 0x08000000;
constexpr int kQtMeta = 0x10000000;
constexpr int kQtKeyMask = 0x01ffffff;
constexpr int kQtTab = 0x01000001;
constexpr int kQtBacktab = 0x01000002;
constexpr int kQtF1 = 0x01000030;
constexpr int kQtF35 = 0x01000052;

const QHash<QString, quint32>& gtkModifiers()
{
    static const QHash<QString, quint32> table{
        {QStringLiteral("shift"), XK_Shift_L},   {QStringLiteral("control"), XK_Control_L},
        {QStringLiteral("ctrl"), XK_Control_L},  {QStringLiteral("ctl"), XK_Control_L},
        {QStringLiteral("primary"), XK_Control_L}, {QStringLiteral("alt"), XK_Alt_L},
        {QStringLiteral("mod1"), XK_Alt_L},      {QStringLiteral("super"), XK_Super_L},
        {QStringLiteral("mod4"), XK_Super_L},    {QStringLiteral("meta"), XK_Meta_L},
        {QStringLiteral("hyper"), XK_Hyper_L},
    };
    return table;
}

const QHash<QString, quint32>& openboxModifiers()
{
    static const QHash<QString, quint32> table{
        {QStringLiteral("S"), XK_Shift_L}, {QStringLiteral("C"), XK_Control_L}, {QStringLiteral("A"), XK_Alt_L},
        {QStringLiteral("W"), XK_Super_L}, {QStringLiteral("M"), XK_Meta_L},    {QStringLiteral("H"), XK_Hyper_L},
        {QStringLiteral("Mod1"), XK_Alt_L}, {QStringLiteral("Mod4"), XK_Super_L},
    };
    return table;
}

quint32 keysymNamed(const QString& name)
{
    if (name.isEmpty())
        return 0;
    const KeySym keysym = XStringToKeysym(name.toLatin1().constData());
    return keysym == NoSymbol ? 0 : quint32(keysym);
}

void addModifier(KeyChord& chord, quint32 keysym)
{
    if (!chord.modifiers.contains(keysym))
        chord.modifiers.append(keysym);
}
}

QString KeyChord::text() const
{
    QStringList parts;
    for (quint32 keysym : modifiers + QList<quint32>{key}) {
        const char* name = XKeysymToString(keysym);
        parts << (name ? QString::fromLatin1(name).remove(QStringLiteral("_L")) : QString::number(keysym, 16));
    }
    return parts.join(QLatin1Char('+'));
}

KeyChord KeyChord::fromGtkAccelerator(const QString& accelerator)
{
    KeyChord chord;
    QString rest = accelerator.trimmed();
    while (rest.startsWith(QLatin1Char('<'))) {
        const int end = rest.indexOf(QLatin1Char('>'));
        if (end < 0)
            return {};
        const quint32 modifier = gtkModifiers().value(rest.mid(1, end - 1).toLower());
        if (modifier == 0)
            return {};
        addModifier(chord, modifier);
        rest = rest.mid(end + 1);
    }
    chord.key = keysymNamed(rest);
    return chord.key ? chord : KeyChord();
}

KeyChord KeyChord::fromGsettingsArray(const QByteArray& printed)
{
    static const QRegularExpression quoted(QStringLiteral("'([^']*)'|\"([^\"]*)\""));
    const QString text = QString::fromUtf8(printed.left(kMaxPrintedBytes));
    auto matches = quoted.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const KeyChord chord = fromGtkAccelerator(match.captured(1) + match.captured(2));
        if (chord.isValid())
            return chord;
    }
    return {};
}

KeyChord KeyChord::fromOpenboxKey(const QString& key)
{
    const QStringList parts = key.trimmed().split(QLatin1Char('-'));
    KeyChord chord;
    for (int i = 0; i + 1 < parts.size(); ++i) {
        const quint32 modifier = openboxModifiers().value(parts.at(i));
        if (modifier == 0)
            return {};
        addModifier(chord, modifier);
    }
    chord.key = keysymNamed(parts.last());
    return chord.key ? chord : KeyChord();
}

KeyChord KeyChord::fromQtKey(int combination)
{
    KeyChord chord;
    if (combination & kQtControl)
        addModifier(chord, XK_Control_L);
    if (combination & kQtAlt)
        addModifier(chord, XK_Alt_L);
    if (combination & kQtShift)
        addModifier(chord, XK_Shift_L);
    if (combination & kQtMeta)
        addModifier(chord, XK_Super_L);
    const int key = combination & kQtKeyMask;
    if (key == kQtTab)
        chord.key = XK_Tab;
    else if (key == kQtBacktab)
        chord.key = XK_ISO_Left_Tab;
    else if (key >= kQtF1 && key <= kQtF35)
        chord.key = quint32(XK_F1 + (key - kQtF1));
    else if (key > 0x20 && key < 0x7f)
        chord.key = QChar(key).toLower().unicode(); // Latin-1 keysyms are their code points
    else if (key >= 0xa0 && key <= 0xff)
        chord.key = quint32(key);
    return chord.key ? chord : KeyChord();
}
