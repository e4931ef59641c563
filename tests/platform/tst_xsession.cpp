// The platform a program of the suite chooses before its application object: xcb where an X
// server (XWayland too) is named, the user's own choice kept, offscreen for a run that shows
// nothing, and a refusal where neither an X server nor a platform without a display is there.

#include "platform/xsession.h"

#include <QtTest>

namespace {
// Every variable a row changes has to be listed here, since initTestCase and cleanup walk only
// this list; one left out would leak from a row into the next.
const char* const kVariables[] = {"DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"};

// A null value removes the variable, while an empty one sets it to nothing, so a row can tell
// "unset" from "set but empty".
void setOrUnset(const char* name, const QString& value)
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value.toLocal8Bit());
}
}

class TestXSession : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void choosePlatform_data();
    void choosePlatform();

private:
    // Holds an entry only for variables that were set at the start; a missing key tells cleanup to
    // unset, so a variable that was set but empty comes back as such.
    QMap<QByteArray, QByteArray> theSaved;
};

void TestXSession::initTestCase()
{
    for (const char* name : kVariables) {
        if (qEnvironmentVariableIsSet(name))
            theSaved.insert(name, qgetenv(name));
    }
}

// QtTest calls this after each data row, failed ones too, so every row starts from the environment
// the run was given.
void TestXSession::cleanup()
{
    for (const char* name : kVariables) {
        if (theSaved.contains(name))
            qputenv(name, theSaved.value(name));
        else
            qunsetenv(name);
    }
}

void TestXSession::choosePlatform_data()
{
    QTest::addColumn<QString>("display");  // null: unset
    QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM; null: unset
    QTest::addColumn<bool>("wayland");     // WAYLAND_DISPLAY and XDG_SESSION_TYPE=wayland set
    QTest::addColumn<bool>("windowless");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<QString>("platformAfter");

    const QString none;
    QTest::newRow("an X session: xcb") << ":5" << none << false << false << true << "xcb";
    QTest::newRow("Wayland with XWayland: xcb, not wayland") << ":5" << none << true << false << true << "xcb";
    QTest::newRow("the user's choice stays") << ":5" << "wayland" << true << false << true << "wayland";
    // The literal "" becomes an empty QString, not a null one, so DISPLAY exists without a value,
    // and the refusal must leave QT_QPA_PLATFORM unset.
    QTest::newRow("an empty DISPLAY names no server") << "" << none << false << false << false << none;
    QTest::newRow("Wayland without X") << none << none << true << false << false << none;
    QTest::newRow("offscreen needs no display") << none << "offscreen" << false << false << true << "offscreen";
    QTest::newRow("offscreen with options") << none << "offscreen:fontengine=freetype" << false << false << true
                                            << "offscreen:fontengine=freetype";
    QTest::newRow("minimal needs no display") << none << "minimal" << true << false << true << "minimal";
    QTest::newRow("a fallback that needs no display") << none << "xcb;offscreen" << false << false << true
                                                      << "xcb;offscreen";
    // A refusal does not clear the variable: the result is false, yet "xcb" is still expected
    // afterwards.
    QTest::newRow("xcb chosen without a display") << none << "xcb" << false << false << false << "xcb";
    QTest::newRow("wayland chosen without X") << none << "wayland" << true << false << false << "wayland";
    QTest::newRow("nothing shown: offscreen") << none << none << true << true << true << "offscreen";
    QTest::newRow("nothing shown in an X session: offscreen") << ":5" << none << false << true << true << "offscreen";
    QTest::newRow("nothing shown keeps the choice") << ":5" << "xcb" << false << true << true << "xcb";
}

void TestXSession::choosePlatform()
{
    QFETCH(QString, display);
    QFETCH(QString, platform);
    QFETCH(bool, wayland);
    QFETCH(bool, windowless);
    QFETCH(bool, chosen);
    QFETCH(QString, platformAfter);
    setOrUnset("DISPLAY", display);
    setOrUnset("QT_QPA_PLATFORM", platform);
    setOrUnset("WAYLAND_DISPLAY", wayland ? QStringLiteral("wayland-0") : QString());
    setOrUnset("XDG_SESSION_TYPE", wayland ? QStringLiteral("wayland") : QString());

    // This call has to come before the two checks below, which read the environment it leaves
    // behind.
    QCOMPARE(XSession::choosePlatform(windowless), chosen);
    // QString compares null and empty as equal, so the comparison of values alone would accept a
    // variable set to nothing where none is expected.
    QCOMPARE(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"), !platformAfter.isNull());
    QCOMPARE(qEnvironmentVariable("QT_QPA_PLATFORM"), platformAfter);
}

// Runs on a QCoreApplication, which loads no platform plugin, so the test itself needs no display
// whatever the rows set.
QTEST_GUILESS_MAIN(TestXSession)
#include "tst_xsession.moc"
