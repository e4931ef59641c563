// The tray menu against the real daemon: its entries with and without the test and annotation
// tools, the programs its entries start, the question before touch is disabled, and tools that
// another user could have put or changed not being started.

#include "consolefixture.h"
#include "modalanswer.h"

#include "console/agentlauncher.h"
#include "console/mymenu.h"

#include "platform/pathmapper.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool setMode(const QString& path, int mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

// The entries as a user sees them: texts, "-" for separators, "(off)" after disabled ones.
QStringList entries(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator())
            texts << "-";
        else
            texts << action->text() + (action->isEnabled() ? "" : " (off)");
    }
    return texts;
}

// The text must match exactly, mnemonic included: "&Test" is found and "Test" is not. Null when
// there is no such entry.
QAction* entry(const QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// QIcon has no comparison of its own, so icons are compared by their pixels, at one size and in
// one format.
QImage imageOf(const QIcon& icon)
{
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}
}

// Checks the tray menu through one fixture shared by all the tests. Because the daemon, its
// settings and the recorded commands live on from row to row, init() clears the settings and tool
// folders, and tests that look at commands count from the number recorded before they act.
class TestAgentMenu : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void entriesFollowTheInstalledTools_data();
    void entriesFollowTheInstalledTools();
    void entriesStartTheirPrograms_data();
    void entriesStartTheirPrograms();
    void enabledAsksBeforeDisabling_data();
    void enabledAsksBeforeDisabling();
    void disabledTouchIsEnabledAtOnce();
    void untrustedToolsAreNotStarted_data();
    void untrustedToolsAreNotStarted();

private:
    std::unique_ptr<ConsoleFixture> theFixture;
};

void TestAgentMenu::initTestCase()
{
    Q_INIT_RESOURCE(daemon);
    // The empty list is passed on purpose: the default would make devices 7 and 8, which the menu
    // tests do not use.
    theFixture.reset(new ConsoleFixture(QList<int>()));
    QVERIFY2(theFixture->start(), qPrintable(theFixture->error()));
}

// Runs before every data row. Removing the folders also drops the modes, owners and links a row
// gave them, and a tool left behind would add its entry to the next menu. The paths must go
// through PathMapper, since a bare "/Applications" would name the machine's own folder.
void TestAgentMenu::init()
{
    ConsoleFixture::remove(0, "appdir.mac");
    ConsoleFixture::remove(0, "enabled");
    QDir(PathMapper::map("/Applications")).removeRecursively();
    QDir(PathMapper::map("/Apps")).removeRecursively();
}

void TestAgentMenu::entriesFollowTheInstalledTools_data()
{
    QTest::addColumn<QString>("folder"); // appdir.mac
    QTest::addColumn<QStringList>("tools");
    QTest::addColumn<QStringList>("extra"); // the entries between Change History and About

    QTest::newRow("no tools") << "" << QStringList() << QStringList();
    QTest::newRow("test tool") << "" << QStringList{"VORN Test"} << QStringList{"&Test"};
    QTest::newRow("annotation tool") << "" << QStringList{"VORN Annotate"} << QStringList{"&Annotate"};
    // The tools are listed here in the opposite order to the entries, which shows that the menu's
    // order does not follow theirs.
    QTest::newRow("both in appdir.mac") << "/Apps" << QStringList{"VORN Annotate", "VORN Test"}
                                        << QStringList{"&Test", "&Annotate"};
    // With appdir.mac set to /Apps, a tool in /Applications/Utilities adds no entry: the default
    // folder is not searched as well.
    QTest::newRow("tools of the default folder when appdir.mac names another")
        << "/Apps" << QStringList{"@VORN Test"} << QStringList();
}

void TestAgentMenu::entriesFollowTheInstalledTools()
{
    QFETCH(QString, folder);
    QFETCH(QStringList, tools);
    QFETCH(QStringList, extra);
    if (!folder.isEmpty())
        QVERIFY(ConsoleFixture::set(0, "appdir.mac", folder));
    for (QString tool : tools) {
        // "@" puts a tool into the default folder whatever appdir.mac says.
        const bool elsewhere = tool.startsWith('@');
        tool.remove('@');
        // With folder "/Apps", "VORN Test" goes to /Apps, while "@VORN Test" goes to
        // /Applications/Utilities.
        const QString place = elsewhere || folder.isEmpty() ? "/Applications/Utilities" : folder;
        QVERIFY(ConsoleFixture::makeProgram(ConsoleFixture::toolPath(place, tool)));
    }
    MyMenu menu;
    // The constructor leaves the menu empty and Polish() fills it. The second Polish() must not
    // add the entries again.
    QVERIFY(menu.menu()->actions().isEmpty());
    menu.Polish();
    menu.Polish();
    const QString maker = QString("VORN \u00a9 %1").arg(QDate::currentDate().year());
    const QStringList expected = QStringList{"VORN Daemon (off)", maker + " (off)", "-", "Enabled", "&Status", "S&ettings",
                                             "&Configure", "&Toolbars", "-", "Change &History"}
                                 + extra + QStringList{"&About"};
    QCOMPARE(entries(*menu.menu()), expected);
    for (const QAction* action : menu.menu()->actions())
        QVERIFY(action->shortcut().isEmpty());
}

void TestAgentMenu::entriesStartTheirPrograms_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("program"); // empty: the agent itself
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("status") << "&Status" << "" << QStringList{"status"};
    QTest::newRow("settings") << "S&ettings" << "" << QStringList{"settings"};
    QTest::newRow("toolbars") << "&Toolbars" << "" << QStringList{"toolbars"};
    QTest::newRow("history") << "Change &History" << "" << QStringList{"history"};
    QTest::newRow("about") << "&About" << "" << QStringList{"about"};
    QTest::newRow("configure") << "&Configure" << "VORN Calibrate" << QStringList();
    QTest::newRow("test") << "&Test" << "VORN Test" << QStringList();
    QTest::newRow("annotate") << "&Annotate" << "VORN Annotate" << QStringList();
}

void TestAgentMenu::entriesStartTheirPrograms()
{
    QFETCH(QString, entry);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QVERIFY(ConsoleFixture::set(0, "appdir.mac", "/Apps"));
    // All three tools are made for every row, since the Test and Annotate entries appear only when
    // their programs exist.
    for (const char* tool : {AgentLauncher::kCalibrate, AgentLauncher::kTest, AgentLauncher::kAnnotate})
        QVERIFY(ConsoleFixture::makeProgram(ConsoleFixture::toolPath("/Apps", tool)));
    // The agent restarts the program it runs from, not whatever argv[0] names.
    const QString self = QStringLiteral("/opt/vorn/bin/agent-under-test");
    PathMapper::setRunningExecutable(self);
    MyMenu menu;
    menu.Polish();
    // The fetched variable entry hides the function of that name, hence the "::".
    QAction* action = ::entry(*menu.menu(), entry);
    QVERIFY(action);
    const int before = theFixture->commands.calls().size();
    action->trigger();
    // Put back before the comparisons, because a failed one leaves the function at once and later
    // rows would keep the false path.
    PathMapper::setRunningExecutable(QString());
    // The recorder still holds the calls of earlier rows, so only those after "before" belong to
    // this click.
    const QList<RecordingCommandRunner::Call> calls = theFixture->commands.calls().mid(before);
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().program, program.isEmpty() ? self : ConsoleFixture::toolPath("/Apps", program));
    QCOMPARE(calls.first().arguments, arguments);
    QVERIFY(calls.first().detached);
    // The working folder is that of the test program, not /opt/vorn/bin from the path set above.
    QCOMPARE(calls.first().workingFolder, QCoreApplication::applicationDirPath());
}

void TestAgentMenu::enabledAsksBeforeDisabling_data()
{
    QTest::addColumn<QString>("stored"); // enabled before the click; empty: none stored
    QTest::addColumn<QString>("answer"); // Yes, No or Escape
    QTest::addColumn<QString>("after");

    QTest::newRow("yes disables") << "1" << "Yes" << "0";
    QTest::newRow("no keeps it") << "1" << "No" << "1";
    QTest::newRow("escape keeps it") << "1" << "Escape" << "1";
    // Without a stored value the entry shows the checked icon and the click asks, just as with
    // "1".
    QTest::newRow("none stored counts as enabled") << "" << "Yes" << "0";
}

void TestAgentMenu::enabledAsksBeforeDisabling()
{
    QFETCH(QString, stored);
    QFETCH(QString, answer);
    QFETCH(QString, after);
    if (!stored.isEmpty())
        QVERIFY(ConsoleFixture::set(0, "enabled", stored));
    MyMenu menu;
    menu.Polish();
    QAction* enabled = entry(*menu.menu(), "Enabled");
    QCOMPARE(imageOf(enabled->icon()), imageOf(QIcon(":/images/checked_16.png")));

    QString title, text;
    bool noIsDefault = false;
    // Has to be set up before trigger(), which does not return until the question is answered. The
    // lambda can therefore write to the locals it holds by reference, and they are compared
    // afterwards. A QVERIFY that fails inside it leaves only the lambda.
    answerNextModal(this, [&](QWidget* modal) {
        QMessageBox* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        // With No as the default button, a stray Enter does not disable touch.
        noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
        // Escape is sent as a key, so that the box's own handling of it is tested and not just a
        // click on No.
        if (answer == "Escape")
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(answer == "Yes" ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    enabled->trigger();
    QCOMPARE(title, QString("VORN"));
    QCOMPARE(text, QString("Are you sure you wish disable touch for all devices?"));
    QVERIFY(noIsDefault);
    QCOMPARE(ConsoleFixture::get(0, "enabled"), after.isEmpty() ? QString() : after);
    // The same action is looked at again without another Polish(), so the click itself must have
    // changed the icon.
    QCOMPARE(imageOf(enabled->icon()),
             imageOf(QIcon(after == "0" ? ":/images/crossed_16.png" : ":/images/checked_16.png")));
}

void TestAgentMenu::disabledTouchIsEnabledAtOnce()
{
    QVERIFY(ConsoleFixture::set(0, "enabled", "0"));
    MyMenu menu;
    menu.Polish();
    QAction* enabled = entry(*menu.menu(), "Enabled");
    QCOMPARE(imageOf(enabled->icon()), imageOf(QIcon(":/images/crossed_16.png")));
    // A question would hold the click until answered; none may come.
    bool asked = false;
    QObject answerer;
    // Should a question come after all, it is noted and closed, so the test fails instead of
    // hanging in trigger().
    answerNextModal(&answerer, [&](QWidget* modal) {
        asked = true;
        modal->close();
    });
    enabled->trigger();
    QVERIFY(!asked);
    QCOMPARE(ConsoleFixture::get(0, "enabled"), QString("1"));
    QCOMPARE(imageOf(enabled->icon()), imageOf(QIcon(":/images/checked_16.png")));
}

void TestAgentMenu::untrustedToolsAreNotStarted_data()
{
    QTest::addColumn<QString>("weak");   // relative to the root: the file or folder changed
    QTest::addColumn<int>("mode");       // its new permission bits, or -1
    QTest::addColumn<bool>("stranger");  // it is given to another user
    QTest::addColumn<bool>("link");      // the program is a link to a copy in /Drop (0777)
    QTest::addColumn<bool>("started");

    // Not yet mapped, like the other paths in this column: the test maps them when it applies the
    // change.
    const QString program = "/Applications/Utilities/VORN Calibrate.app/Contents/MacOS/VORN Calibrate";
    QTest::newRow("the default folder") << "" << -1 << false << false << true;
    // 0777 lets group and others write. The rows below take these apart: 0775 adds only the group
    // and 0757 only the others.
    QTest::newRow("its folder writable by others") << "/Applications/Utilities" << 0777 << false << false << false;
    QTest::newRow("its folder writable by the group") << "/Applications/Utilities" << 0775 << false << false << false;
    // Whoever can write to a folder higher up can swap the whole tree below it, so the folders
    // above the program count as well.
    QTest::newRow("a folder above writable by others") << "/Applications" << 0757 << false << false << false;
    // The sticky bit keeps others from renaming or removing what is not theirs, so they cannot
    // replace Utilities although they may write here. The tool is started.
    QTest::newRow("a folder above is root's with the sticky bit") << "/Applications" << 01777 << false << false << true;
    QTest::newRow("the program writable by others") << program << 0757 << false << false << false;
    QTest::newRow("the program another user's") << program << -1 << true << false << false;
    QTest::newRow("a folder another user's") << "/Applications/Utilities/VORN Calibrate.app" << -1 << true << false << false;
    // The link's own path passes the checks, as in the first row; only the folder of its target is
    // open to others.
    QTest::newRow("a link into a folder others write") << "" << -1 << false << true << false;
}

void TestAgentMenu::untrustedToolsAreNotStarted()
{
    QFETCH(QString, weak);
    QFETCH(int, mode);
    QFETCH(bool, stranger);
    QFETCH(bool, link);
    QFETCH(bool, started);
    const QString program = ConsoleFixture::toolPath("/Applications/Utilities", AgentLauncher::kCalibrate);
    QVERIFY(ConsoleFixture::makeProgram(program));
    if (link) {
        // Lies below /Applications so that init() removes it with the rest.
        const QString drop = PathMapper::map("/Applications/Drop");
        QVERIFY(QDir().mkpath(drop) && setMode(drop, 0777));
        // The program has to go first, because QFile::link does not replace an existing file. The
        // copy itself gets mode 0755, so the row turns on the folder's 0777 alone.
        QVERIFY(QFile::remove(program) && ConsoleFixture::makeProgram(drop + "/calibrate"));
        QVERIFY(QFile::link(drop + "/calibrate", program));
    }
    const QString changed = PathMapper::map(weak);
    // Rows with mode -1 keep the permissions they were made with. An empty path would map to the
    // root itself, and the rows that have one change neither mode nor owner.
    if (mode >= 0)
        QVERIFY(setMode(changed, mode));
    if (stranger) {
        // Only the rows that change the owner are skipped without root; those that change modes or
        // use the link still run.
        if (::geteuid() != 0)
            QSKIP("giving a file to another user needs root");
        QVERIFY(::chown(QFile::encodeName(changed).constData(), 65534, 65534) == 0);
    }
    if (!started)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Not starting .*VORN Calibrate: "));
    const int before = theFixture->commands.calls().size();
    MyMenu menu;
    // Called directly, without Polish(), so the check is tested at the start of the program and
    // not through the entries shown.
    menu.OnCalibrate();
    QCOMPARE(theFixture->commands.calls().size() - before, started ? 1 : 0);
    // Read only when a start was expected: otherwise the last call would be an earlier test's, or
    // the list might be empty.
    if (started)
        QCOMPARE(theFixture->commands.calls().last().program, program);
}

QTEST_MAIN(TestAgentMenu)
#include "tst_agentmenu.moc"
