// Login items as XDG autostart entries in the test's own folders, and the running program's item
// as the apps manage it.

#include "platformfakes.h"

#include "platform/loginitems.h"
#include "platform/pathmapper.h"

#include <QTemporaryDir>
#include <QtTest>

// Runs the login item functions against real entry files in a folder made afresh for each test,
// then against a fake list that can be told to fail. init() points the user and global autostart
// folders there through environment variables and installs a recording log; cleanup() undoes the
// process-wide settings. The item functions take the running program from PathMapper, so a test
// sets that path before it calls them.
class TestLoginItems : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after each test function, and for each row of a
    // table too.
    void init();
    void cleanup();
    void entriesRoundTrip();
    void runningProgramsItem();
    void globalItemsAndTheirFailures();
    void bundleOfExecutable_data();
    void bundleOfExecutable();

private:
    std::unique_ptr<QTemporaryDir> theFolder;
    RecordingSystemLog theLog;
};

void TestLoginItems::init()
{
    // Replacing the pointer also deletes the previous test's folder with its entries.
    theFolder = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", theFolder->filePath("config").toLocal8Bit());
    qputenv("VORN_ROOT", theFolder->filePath("root").toLocal8Bit());
    SystemLog::setInstance(&theLog);
}

void TestLoginItems::cleanup()
{
    // The log and the executable path are global to the process, so what a test set would
    // otherwise reach the next one.
    SystemLog::setInstance(nullptr);
    PathMapper::setRunningExecutable(QString());
    qputenv("VORN_ROOT", "/");
}

void TestLoginItems::entriesRoundTrip()
{
    LoginItems& items = LoginItems::instance();
    QCOMPARE(LoginItems::folder(LoginItems::User), theFolder->filePath("config/autostart"));
    QCOMPARE(LoginItems::folder(LoginItems::Global), theFolder->filePath("root/etc/xdg/autostart"));
    // Blanks, quotes, dollars and a percent sign survive the Exec line.
    const QString program = QStringLiteral("/opt/My \"odd\" $dir 100%/VORN TUIO");
    // The line break in the display name tries to start a line of its own in the entry.
    QVERIFY(items.add(LoginItems::User, program, QStringLiteral("VORN TUIO\nX-Injected=1")));
    QList<LoginItem> listed;
    QVERIFY(items.list(LoginItems::User, &listed));
    QCOMPARE(listed.size(), 1);
    // Comparing with the original path checks quoting and unquoting together.
    QCOMPARE(listed.at(0).program, program);
    QFile entry(listed.at(0).entryPath);
    QVERIFY(entry.open(QIODevice::ReadOnly));
    const QByteArray text = entry.readAll();
    QVERIFY(text.startsWith("[Desktop Entry]\nType=Application\n"));
    QVERIFY(!text.contains("\nX-Injected")); // a name cannot add keys
    QVERIFY(items.remove(LoginItems::User, listed.at(0)));
    // The list still holds the entry from before, so this also shows that list() replaces the
    // contents and does not append.
    QVERIFY(items.list(LoginItems::User, &listed));
    QVERIFY(listed.isEmpty());
}

void TestLoginItems::runningProgramsItem()
{
    // The bundle is the .app folder three levels above the executable.
    PathMapper::setRunningExecutable(QStringLiteral("/Applications/VORN TUIO.app/Contents/MacOS/VORN TUIO"));
    QCOMPARE(runningBundlePath(), QStringLiteral("/Applications/VORN TUIO.app"));
    QVERIFY(!isLoginItem());
    setLoginItemEnabled(true);
    setLoginItemEnabled(true); // there already: not a second entry
    QList<LoginItem> listed;
    QVERIFY(LoginItems::instance().list(LoginItems::User, &listed));
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.at(0).program, QStringLiteral("/Applications/VORN TUIO.app/Contents/MacOS/VORN TUIO"));
    QVERIFY(isLoginItem());

    // Another user's entry naming the bundle in other case, with ".app", counts and goes too.
    QFile copy(LoginItems::folder(LoginItems::User) + QStringLiteral("/copy.desktop"));
    QVERIFY(copy.open(QIODevice::WriteOnly));
    // Neither the folder nor the case matches the running bundle, so the entry is recognised by
    // its name alone, with the extension and the arguments left out.
    copy.write("[Desktop Entry]\nType=Application\nExec=\"/elsewhere/vorn tuio.APP\" --start\n");
    copy.close();
    QVERIFY(LoginItems::instance().add(LoginItems::User, QStringLiteral("/usr/bin/other"), QStringLiteral("Other")));
    setLoginItemEnabled(false);
    QVERIFY(LoginItems::instance().list(LoginItems::User, &listed));
    // Three entries were there: the program's own, the copy and the unrelated one. Only the last
    // may survive.
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.at(0).displayName, QStringLiteral("Other"));
    QVERIFY(!isLoginItem());
}

void TestLoginItems::globalItemsAndTheirFailures()
{
    // A bare executable outside any bundle; the global item has to work for it as well.
    PathMapper::setRunningExecutable(theFolder->filePath("bin/VORN TUIO"));
    QVERIFY(!isGlobalLoginItem());
    setGlobalLoginItemEnabled(true, true);
    QVERIFY(isGlobalLoginItem());
    setGlobalLoginItemEnabled(false, false);
    QVERIFY(!isGlobalLoginItem());

    // An unreadable global list: a warning, and false.
    RecordingLoginItems fake;
    // While the guard lives, the functions under test reach the fake and not the real folders. The
    // fake is declared first so that it outlives the guard.
    ScopedPlatformFake<LoginItems> guard(&fake);
    fake.unreadable.insert(LoginItems::Global);
    QVERIFY(!isGlobalLoginItem());
    setGlobalLoginItemEnabled(true, true);
    QStringList messages;
    for (const auto& entry : theLog.entries())
        messages << entry.message;
    QVERIFY(messages.contains("Warning: could not get list of global login items"));
    QVERIFY(messages.contains("Error: Could not get list of global login items"));
    // With an unreadable list it is unknown whether the item exists, so nothing may be added or
    // removed.
    QVERIFY(fake.changes.isEmpty());

    fake.unwritable.insert(LoginItems::User);
    // The user list can be read and holds the program, so the call gets as far as the removal and
    // fails there.
    fake.lists[LoginItems::User] = {{"a.desktop", "VORN TUIO", theFolder->filePath("bin/VORN TUIO")}};
    setLoginItemEnabled(false);
    QCOMPARE(theLog.entries().last().message, QStringLiteral("Error: Could not remove item from login items list"));
}

void TestLoginItems::bundleOfExecutable_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("bundle");
    QTest::newRow("bundle layout") << "/x/VORN TUIO.app/Contents/MacOS/VORN TUIO" << "/x/VORN TUIO.app";
    QTest::newRow("bare executable") << "/usr/local/bin/VORN TUIO" << "";
    // The folders fit, but the executable must also bear the bundle's name; a helper inside it
    // does not stand for the bundle.
    QTest::newRow("another program in the bundle") << "/x/VORN TUIO.app/Contents/MacOS/helper" << "";
    QTest::newRow("not under Contents") << "/x/VORN TUIO.app/Other/MacOS/VORN TUIO" << "";
}

void TestLoginItems::bundleOfExecutable()
{
    QFETCH(QString, executable);
    QFETCH(QString, bundle);
    // No bundle is an empty string. A null QString compares equal to it, so either result passes.
    QCOMPARE(PathMapper::bundleOfExecutable(executable), bundle);
}

QTEST_MAIN(TestLoginItems)
#include "tst_loginitems.moc"
