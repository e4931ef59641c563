#include "platform/x11/desktopprobe.h"

#include "platform/commandrunner.h"
#include "platform/x11/desktopcounterparts.h"
#include "platform/x11/ewmh.h"
#include "platform/x11/xconnection.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QXmlStreamReader>

namespace {
Q_LOGGING_CATEGORY(lcDesktopProbe, "vorn.platform.desktopprobe", QtWarningMsg)

QString configFolderList()
{
    const QByteArray dirs = qgetenv("XDG_CONFIG_DIRS");
    return dirs.isEmpty() ? QStringLiteral("/etc/xdg") : QString::fromLocal8Bit(dirs);
}

// The key of the first keybind whose action is NextWindow, the window switcher of openbox.
KeyChord nextWindowKey(QIODevice* file)
{
    QXmlStreamReader xml(file);
    QString key;
    while (!xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("keybind")) {
            key = xml.attributes().value(QLatin1String("key")).toString();
        } else if (xml.name() == QLatin1String("action") && !key.isEmpty()) {
            if (xml.attributes().value(QLatin1String("name")).compare(QLatin1String("NextWindow"), Qt::CaseInsensitive)
                == 0)
                return KeyChord::fromOpenboxKey(key);
            key.clear(); // a keybind's first action decides what it does
        }
    }
    return {};
}
}

DesktopProbe::DesktopProbe(const QDBusConnection& bus, const QByteArray& display)
    : theBus(bus)
    , theDisplay(display)
{
}

DesktopFacts DesktopProbe::probe() const
{
    DesktopFacts facts;
    facts.currentDesktops = QString::fromLocal8Bit(qgetenv("XDG_CURRENT_DESKTOP")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    facts.gnomeShellOnBus = ownsName(QStringLiteral("org.gnome.Shell"));
    facts.kglobalaccelOnBus = ownsName(QStringLiteral("org.kde.kglobalaccel"));
    readWindowManager(&facts);
    if (facts.isGnome()) {
        readGnomeKeys(DesktopCounterparts::kGnomeShellKeys, &facts);
        readGnomeKeys(DesktopCounterparts::kGnomeWmKeys, &facts);
    } else if (facts.isKde()) {
        facts.kdeSwitcher = kdeSwitcher();
    } else if (facts.windowManager == QLatin1String("Openbox")) {
        facts.openboxSwitcher = openboxSwitcher();
    }
    qCDebug(lcDesktopProbe) << "desktop" << facts.currentDesktops << "window manager" << facts.windowManager
                            << "GNOME" << facts.isGnome() << "KDE" << facts.isKde();
    return facts;
}

bool DesktopProbe::ownsName(const QString& name) const
{
    if (!theBus.isConnected())
        return false;
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                      QStringLiteral("/org/freedesktop/DBus"),
                                                      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask << name;
    const QDBusMessage reply = theBus.call(ask, QDBus::Block, kCallTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1
        && reply.arguments().first().toBool();
}

void DesktopProbe::readWindowManager(DesktopFacts* facts) const
{
    QString reason;
    const std::unique_ptr<XConnection> x = XConnection::open(theDisplay, &reason);
    if (!x) {
        qCDebug(lcDesktopProbe, "no X server: %s", qPrintable(reason));
        return;
    }
    const Ewmh ewmh(x->display());
    facts->windowManager = ewmh.windowManagerName();
    facts->showingDesktop = ewmh.supports(Ewmh::NetShowingDesktop);
}

// `gsettings list-recursively` of the schema: one "schema key value" line per key.
void DesktopProbe::readGnomeKeys(const char* schema, DesktopFacts* facts)
{
    const QString name = QString::fromLatin1(schema);
    const CommandResult result = CommandRunner::instance().run(
        QStringLiteral("gsettings"), {QStringLiteral("list-recursively"), name}, kGsettingsTimeoutMs);
    if (!result.succeeded()) {
        qCDebug(lcDesktopProbe) << "gsettings could not read" << name;
        return;
    }
    for (const QByteArray& line : result.standardOutput.left(kMaxGsettingsBytes).split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() < 3 || words.at(0) != schema)
            continue;
        const KeyChord chord = KeyChord::fromGsettingsArray(line.mid(words.at(0).size() + words.at(1).size() + 2));
        if (chord.isValid())
            facts->gnomeKeys.insert(name + QLatin1Char(' ') + QString::fromUtf8(words.at(1)), chord);
    }
}

KeyChord DesktopProbe::kdeSwitcher() const
{
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.kde.kglobalaccel"), QStringLiteral("/kglobalaccel"),
                                                      QStringLiteral("org.kde.KGlobalAccel"), QStringLiteral("shortcut"));
    ask << QStringList{QStringLiteral("kwin"), QStringLiteral("Walk Through Windows"), QString(), QString()};
    const QDBusMessage reply = theBus.call(ask, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1
        || !reply.arguments().first().canConvert<QDBusArgument>())
        return {};
    const QDBusArgument argument = reply.arguments().first().value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("ai"))
        return {};
    const QList<int> keys = qdbus_cast<QList<int>>(argument);
    return keys.isEmpty() ? KeyChord() : KeyChord::fromQtKey(keys.first());
}

// openbox reads the user's rc.xml first, then the system's, and takes the first it finds.
KeyChord DesktopProbe::openboxSwitcher()
{
    QStringList folders{QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)};
    folders += configFolderList().split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& folder : folders) {
        QFile file(folder + QStringLiteral("/openbox/rc.xml"));
        if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
            continue;
        if (file.size() > kMaxOpenboxConfigBytes) {
            qCDebug(lcDesktopProbe) << "openbox configuration too long:" << file.fileName();
            return {};
        }
        return nextWindowKey(&file);
    }
    return {};
}
