// The desktops' bindings read from the forms they keep them in, whatever those hold, and the
// counterpart each kind of session gets: a shell that is not running binds nothing, an unbound
// key gives its reason, no chord stands in for a missing one.

#include "platform/x11/desktopcounterparts.h"

#include <QtTest>

#include <X11/keysym.h>

namespace {
KeyChord chord(QList<quint32> modifiers, quint32 key)
{
    KeyChord made;
    made.modifiers = modifiers;
    made.key = key;
    return made;
}

DesktopFacts gnomeSession()
{
    DesktopFacts facts;
    facts.currentDesktops = QStringList{"ubuntu", "GNOME"};
    facts.gnomeShellOnBus = true;
    facts.windowManager = "GNOME Shell";
    facts.showingDesktop = true;
    facts.gnomeKeys.insert("org.gnome.shell.keybindings toggle-overview", chord({XK_Super_L}, XK_s));
    return facts;
}
}

Q_DECLARE_METATYPE(KeyChord)

class TestDesktopCounterparts : public QObject
{
    Q_OBJECT
private slots:
    void bindingsAreRead_data();
    void bindingsAreRead();
    void sessionsGetTheirOwn();
};

void TestDesktopCounterparts::bindingsAreRead_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<KeyChord>("expected");

    QTest::newRow("gsettings: the first of two") << "gsettings" << QByteArray("['<Super>Tab', '<Alt>Tab']")
                                                 << chord({XK_Super_L}, XK_Tab);
    QTest::newRow("gsettings: Primary is Control, modifiers kept in order")
        << "gsettings" << QByteArray("['<Primary><Alt>o']") << chord({XK_Control_L, XK_Alt_L}, XK_o);
    QTest::newRow("gsettings: an empty array") << "gsettings" << QByteArray("@as []") << KeyChord();
    QTest::newRow("gsettings: an unknown modifier is skipped for the next")
        << "gsettings" << QByteArray("['<Bogus>x', '<Super>s']") << chord({XK_Super_L}, XK_s);
    QTest::newRow("gsettings: a key X does not name") << "gsettings" << QByteArray("['<Super>NoSuchKey']") << KeyChord();
    QTest::newRow("gsettings: only a modifier") << "gsettings" << QByteArray("['<Super>']") << KeyChord();
    QTest::newRow("gsettings: an unclosed modifier") << "gsettings" << QByteArray("['<Super']") << KeyChord();
    QTest::newRow("gsettings: a binding past the read bound")
        << "gsettings" << QByteArray("['") + QByteArray(KeyChord::kMaxPrintedBytes, 'x') + "', '<Super>s']" << KeyChord();
    QTest::newRow("openbox: Alt+Tab") << "openbox" << QByteArray("A-Tab") << chord({XK_Alt_L}, XK_Tab);
    QTest::newRow("openbox: two modifiers") << "openbox" << QByteArray("C-A-Left") << chord({XK_Control_L, XK_Alt_L}, XK_Left);
    QTest::newRow("openbox: an unknown modifier") << "openbox" << QByteArray("Q-Tab") << KeyChord();
    QTest::newRow("openbox: nothing") << "openbox" << QByteArray("") << KeyChord();
    QTest::newRow("kglobalaccel: Alt+Tab") << "qt" << QByteArray::number(0x08000000 | 0x01000001) << chord({XK_Alt_L}, XK_Tab);
    QTest::newRow("kglobalaccel: Meta+Shift+W, the letter as its keysym")
        << "qt" << QByteArray::number(0x10000000 | 0x02000000 | 'W') << chord({XK_Shift_L, XK_Super_L}, XK_w);
    QTest::newRow("kglobalaccel: a key it has no keysym for")
        << "qt" << QByteArray::number(0x08000000 | 0x01000010) << KeyChord();
}

void TestDesktopCounterparts::bindingsAreRead()
{
    QFETCH(QString, form);
    QFETCH(QByteArray, text);
    QFETCH(KeyChord, expected);
    const KeyChord read = form == "gsettings" ? KeyChord::fromGsettingsArray(text)
                        : form == "openbox"   ? KeyChord::fromOpenboxKey(QString::fromLatin1(text))
                                              : KeyChord::fromQtKey(text.toInt());
    QVERIFY2(read == expected, qPrintable(read.text() + " instead of " + expected.text()));
}

void TestDesktopCounterparts::sessionsGetTheirOwn()
{
    using Kind = DesktopCounterparts::Counterpart::Kind;
    const DesktopCounterparts gnome(gnomeSession());
    QCOMPARE(gnome.of(SystemActions::Overview).kind, Kind::Chord);
    QVERIFY(gnome.of(SystemActions::Overview).chord == chord({XK_Super_L}, XK_s));
    // An unbound key says which setting is empty; show-desktop falls back on the window manager.
    QCOMPARE(gnome.of(SystemActions::ApplicationGrid).reason,
             QString("GNOME Shell binds no key to the application grid (org.gnome.shell.keybindings "
                     "toggle-application-view)."));
    QCOMPARE(gnome.of(SystemActions::ShowDesktop).kind, Kind::ShowingDesktop);

    // A GNOME session whose shell is not running (another window manager in it) binds none of
    // the shell's keys: only what the window manager does.
    DesktopFacts fallback = gnomeSession();
    fallback.gnomeShellOnBus = false;
    fallback.windowManager = "Metacity";
    const DesktopCounterparts metacity(fallback);
    QCOMPARE(metacity.desktopName(), QString("Metacity"));
    QCOMPARE(metacity.of(SystemActions::Overview).reason, QString("Metacity has no overview of all windows."));
    QCOMPARE(metacity.of(SystemActions::ShowDesktop).kind, Kind::ShowingDesktop);

    // KDE names its session; kglobalaccel must run for its shortcuts.
    DesktopFacts kde;
    kde.currentDesktops = QStringList{"KDE"};
    kde.kglobalaccelOnBus = true;
    QCOMPARE(DesktopCounterparts(kde).of(SystemActions::ApplicationWindows).shortcut, QString("ExposeClass"));
    QCOMPARE(DesktopCounterparts(kde).of(SystemActions::Switcher).reason,
             QString("KDE Plasma binds no key to walking through windows."));
    kde.kglobalaccelOnBus = false;
    QCOMPARE(DesktopCounterparts(kde).of(SystemActions::Overview).reason,
             QString("This desktop has no overview of all windows."));

    // No window manager at all: nothing, not even the desktop.
    QCOMPARE(DesktopCounterparts(DesktopFacts()).of(SystemActions::ShowDesktop).reason,
             QString("This desktop does not show the desktop when asked."));
}

QTEST_GUILESS_MAIN(TestDesktopCounterparts)
#include "tst_desktopcounterparts.moc"
