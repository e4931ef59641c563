// The agent's program against the real daemon: the names it registers, its exit codes in both
// modes, a second agent of the same user, another user's agent that only shows its icon and
// quits with the driver's unload, the wait for a driver that is not up yet, the accessibility
// prompt at start, and each option word's window, which a second start of the word brings
// forward.

#include "daemonprocess.h"
#include "librarytarget.h"
#include "probeclient.h"

#include "console/agentmodes.h"
#include "console/cbdialog.h"

#include "vornapiinternal.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {
const QString kAgentProgram = QStringLiteral(AGENT_PATH);
const QByteArray kDaemonIni = "logerrors=y\nlogtrace=y\n";
const QString kPromptLine = "accessibility trust asked for with a prompt";

// One run of the agent's program as a user of the test's naming.
class Agent
{
public:
    Agent(const DaemonProcess& daemon, const QString& user, const QStringList& arguments = QStringList())
    {
        QProcessEnvironment environment = LibraryTarget::environment(daemon);
        environment.insert("USER", user);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("QT_LOGGING_RULES", "vorn.platform.accessibility.debug=true");
        theProcess.setProcessEnvironment(environment);
        theProcess.setProcessChannelMode(QProcess::MergedChannels);
        theProcess.start(kAgentProgram, arguments);
        theProcess.waitForStarted(10000);
    }
    ~Agent()
    {
        if (theProcess.state() != QProcess::NotRunning) {
            theProcess.kill();
            theProcess.waitForFinished(5000);
        }
    }

    // The exit code once it ended by itself within the time; -1 otherwise.
    int exitCode(int timeoutMs = 20000)
    {
        if (!theProcess.waitForFinished(timeoutMs) || theProcess.exitStatus() != QProcess::NormalExit)
            return -1;
        return theProcess.exitCode();
    }
    bool running() const { return theProcess.state() == QProcess::Running; }
    QString output()
    {
        theOutput += QString::fromLocal8Bit(theProcess.readAll());
        return theOutput;
    }

private:
    QProcess theProcess;
    QString theOutput;
};

// The names the daemon's trace lines say were registered so far.
QStringList registered(const DaemonProcess& daemon)
{
    QFile log(daemon.logFile());
    if (!log.open(QIODevice::ReadOnly))
        return {};
    QStringList names;
    const QRegularExpression line("TRC: (.*) Registered\r?$");
    for (const QByteArray& text : log.readAll().split('\n')) {
        const QRegularExpressionMatch match = line.match(QString::fromUtf8(text));
        if (match.hasMatch())
            names << match.captured(1);
    }
    return names;
}

// The console window of this process's option mode, once it is up.
CBDialog* consoleWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (CBDialog* dialog = qobject_cast<CBDialog*>(widget))
            return dialog;
    }
    return nullptr;
}

bool waitForRegistration(const DaemonProcess& daemon, const QString& name, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!registered(daemon).contains(name)) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(20);
    }
    return true;
}
}

class TestAgentProgram : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void optionWordsWithoutAWindow_data();
    void optionWordsWithoutAWindow();
    void agentsOfOneAndOfAnotherUser();
    void waitsForTheDriver();
    void aSecondStartBringsTheWindowForward_data();
    void aSecondStartBringsTheWindowForward();

private:
    std::unique_ptr<DaemonProcess> theDaemon;
    ProbeClient theProbe;
};

void TestAgentProgram::initTestCase()
{
    Q_INIT_RESOURCE(daemon);
    theDaemon.reset(new DaemonProcess(kDaemonIni));
    QVERIFY2(theDaemon->isValid(), qPrintable(theDaemon->error()));
    QVERIFY(LibraryTarget::prepare(*theDaemon));
    QVERIFY(theDaemon->start());
    QVERIFY(theProbe.start(theDaemon->port()));
}

void TestAgentProgram::optionWordsWithoutAWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("name"); // registered; empty: the word is refused before the driver is asked
    QTest::addColumn<QString>("why");  // on standard error

    const QString usage = "\nUsage: VORN Daemon [<option word>]\n";
    QTest::newRow("notificationarea") << QStringList{"notificationarea"} << "VORN Daemon-icon"
                                      << "VORN Daemon: \"notificationarea\" opens no window\n";
    QTest::newRow("its case does not matter") << QStringList{"NotificationArea"} << "VORN Daemon-icon"
                                              << "VORN Daemon: \"NotificationArea\" opens no window\n";
    QTest::newRow("a word for no window") << QStringList{"Bogus"} << QString()
                                          << "VORN Daemon: unknown word \"Bogus\"" + usage;
    QTest::newRow("only the first word counts") << QStringList{"nowindow", "icon"} << QString()
                                                << "VORN Daemon: unknown word \"nowindow\"" + usage;
}

void TestAgentProgram::optionWordsWithoutAWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, name);
    QFETCH(QString, why);
    Agent agent(*theDaemon, "alice", arguments);
    QCOMPARE(agent.exitCode(), 1);
    QVERIFY2(agent.output().contains(why), qPrintable(agent.output()));
    if (name.isEmpty())
        QVERIFY(!registered(*theDaemon).contains("VORN Daemon-option-" + arguments.first()));
    else
        QVERIFY2(registered(*theDaemon).contains(name), qPrintable(registered(*theDaemon).join(", ")));
}

void TestAgentProgram::agentsOfOneAndOfAnotherUser()
{
    Agent primary(*theDaemon, "alice");
    QVERIFY(waitForRegistration(*theDaemon, "VORN Daemon_alice"));
    QVERIFY(waitForRegistration(*theDaemon, "VORN Daemon"));
    // The permission setting is empty: asked once at start.
    QTRY_COMPARE_WITH_TIMEOUT(primary.output().count(kPromptLine), 1, 10000);

    // A second agent of the same user ends at once, saying why.
    Agent again(*theDaemon, "alice");
    QCOMPARE(again.exitCode(), 1);
    QVERIFY2(again.output().contains("VORN Daemon: another VORN Daemon of this user runs already\n"),
             qPrintable(again.output()));

    // Another user's agent runs beside it without the global name, and with the prompt left to
    // the first touch it asks nothing at start.
    QCOMPARE(theProbe.call("setsetting", {"name=macos.prompt_for_daemon_permission", "id=0", "is_int=n", "is_device=n",
                                          "value=1"}).ok,
             true);
    const int globalNames = registered(*theDaemon).count("VORN Daemon");
    Agent secondary(*theDaemon, "bob");
    QVERIFY(waitForRegistration(*theDaemon, "VORN Daemon_bob"));
    QVERIFY(secondary.running());
    QCOMPARE(registered(*theDaemon).count("VORN Daemon"), globalNames);

    // The utility's unload: every agent quits, the secondary one too.
    QVERIFY(theProbe.call("vornutilsunload").ok);
    QCOMPARE(primary.exitCode(), 0);
    QCOMPARE(secondary.exitCode(), 0);
    QCOMPARE(secondary.output().count(kPromptLine), 0);
    theProbe.call("setsetting", {"name=macos.prompt_for_daemon_permission", "id=0", "is_int=n", "is_device=n", "value=<NULL-VALUE>"});
}

void TestAgentProgram::waitsForTheDriver()
{
    DaemonProcess later(kDaemonIni);
    QVERIFY2(later.isValid(), qPrintable(later.error()));
    QVERIFY(LibraryTarget::prepare(later));
    Agent agent(later, "carol");
    // Nothing happens while the driver is down, however long.
    QVERIFY(agent.running());
    QVERIFY(!agent.output().contains(kPromptLine));
    QVERIFY(later.start());
    QVERIFY(waitForRegistration(later, "VORN Daemon_carol"));
    QVERIFY(waitForRegistration(later, "VORN Daemon"));
    QTRY_COMPARE_WITH_TIMEOUT(agent.output().count(kPromptLine), 1, 10000);
    ProbeClient probe;
    QVERIFY(probe.start(later.port()));
    QVERIFY(probe.call("vornutilsunload").ok);
    QCOMPARE(agent.exitCode(), 0);
}

void TestAgentProgram::aSecondStartBringsTheWindowForward_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("window"); // its class
    QTest::addColumn<QString>("otherCase"); // a word that differs only in case: a window of its own

    QTest::newRow("icon") << "icon" << "NotificationArea" << "Icon";
    QTest::newRow("status") << "status" << "Status" << "Status";
    QTest::newRow("history") << "history" << "History" << "";
    QTest::newRow("about") << "about" << "About" << "";
    QTest::newRow("settings") << "settings" << "Settings" << "";
    QTest::newRow("toolbars") << "toolbars" << "Toolbars" << "";
    QTest::newRow("supported") << "supported" << "Supported" << "";
}

void TestAgentProgram::aSecondStartBringsTheWindowForward()
{
    QFETCH(QString, word);
    QFETCH(QString, window);
    QFETCH(QString, otherCase);
    QVERIFY(LibraryTarget::useInThisProcess(*theDaemon));
    int secondExit = -2;
    int raised = 0;
    QString opened;
    std::unique_ptr<Agent> other;
    // Option mode waits for the driver and makes its window inside the call below; the steps run
    // from its event loop once the window is up.
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        CBDialog* shown = consoleWindow();
        if (!shown || !shown->isVisible())
            return;
        poll.stop();
        // Whatever happens below, the window closes and option mode returns.
        struct Close
        {
            CBDialog* window;
            ~Close() { window->close(); }
        } close{shown};
        opened = shown->metaObject()->className();
        QVERIFY(shown->isModal());
        connect(shown, &CBDialog::sigSetFocus, this, [&raised] { ++raised; });
        // The same word: refused, and the first signalled.
        Agent second(*theDaemon, "alice", {word});
        secondExit = second.exitCode();
        QVERIFY2(second.output().endsWith("VORN Daemon: \"" + word + "\" is open in another process already\n"),
                 qPrintable(second.output()));
        QTRY_COMPARE_WITH_TIMEOUT(raised, 1, 10000);
        if (!otherCase.isEmpty()) {
            other.reset(new Agent(*theDaemon, "alice", {otherCase}));
            QVERIFY(waitForRegistration(*theDaemon, "VORN Daemon-option-" + otherCase));
            QVERIFY(other->running());
        }
    });
    poll.start(20);
    QCOMPARE(OptionMode(word), 0);
    QCOMPARE(opened, window);
    QCOMPARE(secondExit, 1);
    QCOMPARE(raised, 1);
    QVERIFY(registered(*theDaemon).contains("VORN Daemon-option-" + word));
}

QTEST_MAIN(TestAgentProgram)
#include "tst_agentprogram.moc"
