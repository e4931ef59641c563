/*
 * Exercises the Unix side of a service shell inside one process: checking names, building the
 * control socket path, answering commands that arrive on that socket, and installing or removing a
 * service. User identity, command runner and system log are replaced by scoped fakes where a test
 * needs them, and machine paths are expected below the root that initTestCase sets up. Each data
 * function supplies rows for the slot it is named after, which runs once per row. The process-wide
 * service instance is shared state: nameChecks needs it to be null on entry, so the tests keep
 * their services in local variables.
 */
#include "outputcapture.h"
#include "platformfakes.h"
#include "testframework.h"

#include "evk/evkcommon/qtservice.h"
#include "evk/evkcommon/qtservice_p.h"
#include "evk/evkcommon/qtservicesysprivate.h"
#include "evk/evkcommon/qtunixsocket.h"

#include <QDir>
#include <QLocalSocket>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

namespace {
// A program's argument array, made from a list.
struct Arguments
{
    // The two loops stay apart because pointers may only be taken once storage has stopped
    // growing; taken earlier, they would depend on elements that a reallocation moves.
    explicit Arguments(const QStringList& arguments)
    {
        for (const QString& argument : arguments)
            storage.push_back(argument.toLocal8Bit());
        for (QByteArray& argument : storage)
            argv.push_back(argument.data());
        // C programs expect argv[argc] to be null. The extra entry is why the constructor below
        // passes the size less one.
        argv.push_back(nullptr);
    }
    std::vector<QByteArray> storage;
    std::vector<char*> argv;
};

// A service that records the hooks the control channel calls. It never runs an event loop here.
class RecordingService : private Arguments, public QtService<QCoreApplication>
{
public:
    // Bases are built in the order they are declared, so Arguments has to come first: its argv
    // must be filled when QtService receives the pointer, and it is destroyed only after QtService
    // is gone. With the default list argv holds two entries, the path and the null, so the count
    // passed is 1.
    explicit RecordingService(const QStringList& arguments = {QStringLiteral("/opt/vorn/bin/vorn")},
                              const QString& name = QStringLiteral("vorn"))
        : Arguments(arguments)
        , QtService<QCoreApplication>(int(argv.size()) - 1, argv.data(), name)
    {
    }

    // Tests compare the whole list, so a missing hook, an extra one or a wrong order all show up.
    QStringList calls;

protected:
    void start() override { calls << QStringLiteral("start"); }
    void stop() override { calls << QStringLiteral("stop"); }
    void pause() override { calls << QStringLiteral("pause"); }
    void resume() override { calls << QStringLiteral("resume"); }
    // The code goes into the recorded text, so a test can tell "num:12" ("command 12") from a text
    // that was read as zero ("command 0").
    void processCommand(int code) override { calls << QStringLiteral("command %1").arg(code); }
};

// Opens the system-wide settings of the organisation, not of one application. QSettings cannot be
// copied; returning it by value works because the object is built directly in the caller's
// variable.
QSettings installationRecord()
{
    return QSettings(QSettings::SystemScope, QStringLiteral("QtSoftware"));
}
}

class TestServiceShell : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestFramework::init(QStringLiteral("vorn")); }

    void nameChecks_data();
    void nameChecks();
    void socketPath_data();
    void socketPath();
    void filePath_data();
    void filePath();
    void controlCommands_data();
    void controlCommands();
    void controllerSeesTheControlSocket();
    void tooLongSocketPathIsRefused();
    void installRecord();
    void logMessageNeedsTheDetachedService();
};

void TestServiceShell::nameChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QString>("warning");
    QTest::newRow("plain") << "vorn" << "vorn" << "";
    QTest::newRow("255 characters") << QString(255, 'n') << QString(255, 'n') << "";
    // 255 is the longest name kept whole. The 300 characters are cut to the first 255 and a
    // warning is given, where the row above passes silently.
    QTest::newRow("300 characters") << QString(300, 'n') << QString(255, 'n')
                                    << "QtService: 'name' is longer than 255 characters.";
    // The backslash is replaced by a NUL character, so the name keeps its length of three. The
    // expected text is joined from pieces because a plain literal would end at the NUL.
    QTest::newRow("backslash") << "a\\b" << QString("a") + QChar(0) + "b" << "QtService: 'name' contains backslashes '\\'.";
}

void TestServiceShell::nameChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, checked);
    QFETCH(QString, warning);
    QCOMPARE(QtServiceBase::instance(), nullptr);
    // The expected message must be announced before the constructor runs, since the name is
    // checked there. An announced message that never comes fails the test, so rows without a
    // warning announce nothing.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    {
        // The inner scope ends the service's life before the last check, which expects the
        // instance pointer to be null again.
        RecordingService service({"/x/vorn"}, name);
        QCOMPARE(QtServiceBase::instance(), static_cast<QtServiceBase*>(&service));
        QCOMPARE(service.serviceName(), checked);
        // What a fresh service starts with.
        QCOMPARE(service.startupType(), QtServiceController::ManualStartup);
        QCOMPARE(service.serviceFlags(), QtServiceBase::ServiceFlags(QtServiceBase::Default));
        QCOMPARE(service.serviceDescription(), QString());
    }
    QCOMPARE(QtServiceBase::instance(), nullptr);
}

void TestServiceShell::socketPath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("path");
    // The name is lower-cased and loses its hyphen and blank, giving "myservice2"; the user name
    // follows after a dot.
    QTest::newRow("hyphen and blank") << "My-Service 2" << "tester" << "/var/tmp/myservice2.tester";
    QTest::newRow("daemon") << "vorn" << "root" << "/var/tmp/vorn.root";
    // Letters outside ASCII are dropped, not replaced by a similar one: "Vörn_3.x" loses the ö,
    // the underscore and the dot and becomes "vrn3x".
    QTest::newRow("only letters and digits stay") << QString::fromUtf8("Vörn_3.x") << "tester" << "/var/tmp/vrn3x.tester";
    QTest::newRow("user unknown") << "vorn" << "" << "/var/tmp/vorn.";
}

void TestServiceShell::socketPath()
{
    QFETCH(QString, name);
    QFETCH(QString, user);
    QFETCH(QString, path);
    FakeUserIdentity identity;
    identity.name = user;
    // The fake is given a pointer to identity, so identity is declared first and outlives it.
    ScopedPlatformFake<UserIdentity> fake(&identity);
    // The leading :: is needed because the slot of the same name hides the global function inside
    // this class.
    QCOMPARE(::socketPath(name), TestFramework::root() + path);
}

void TestServiceShell::filePath_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("path");
    QTest::newRow("absolute") << QStringList{"/opt/vorn/bin/vorn", "-v"} << "/opt/vorn/bin/vorn";
    // The temporary folder is not known while the rows are built, so <second> and <current> stand
    // for its paths until filePath() replaces them.
    QTest::newRow("found on PATH") << QStringList{"vornd"} << "<second>/vornd";
    QTest::newRow("not on PATH") << QStringList{"nowhere"} << "<current>/nowhere";
    QTest::newRow("relative") << QStringList{"sub/dir/vorn"} << "<current>/sub/dir/vorn";
    QTest::newRow("no arguments") << QStringList{} << "";
}

void TestServiceShell::filePath()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, path);
    QTemporaryDir folder;
    QVERIFY(QDir().mkpath(folder.filePath("first")));
    QVERIFY(TestFramework::writeFile(folder.filePath("second/vornd"), "#!"));
    QVERIFY(QDir().mkpath(folder.filePath("sub/dir")));
    // PATH and the working directory belong to the whole process. Both are put back before the
    // final QCOMPARE, because a failing QCOMPARE leaves the function at once and later tests would
    // run with the changed values.
    const QByteArray savedPath = qgetenv("PATH");
    // "first" exists but is empty, so the search has to move on to the second entry to find vornd.
    qputenv("PATH", QFile::encodeName(folder.filePath("first") + ":" + folder.filePath("second")));
    const QString savedCurrent = QDir::currentPath();
    QDir::setCurrent(folder.path());

    QtServiceBasePrivate shell(QStringLiteral("vorn"));
    shell.args = arguments;
    const QString resolved = shell.filePath();

    QDir::setCurrent(savedCurrent);
    qputenv("PATH", savedPath);
    path.replace("<second>", folder.filePath("second")).replace("<current>", folder.path());
    QCOMPARE(resolved, path);
}

void TestServiceShell::controlCommands_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QList<QByteArray>>("writes");
    QTest::addColumn<QByteArray>("replies");
    QTest::addColumn<QStringList>("calls");
    using Writes = QList<QByteArray>;
    const int none = QtServiceBase::Default;
    const int suspend = QtServiceBase::CanBeSuspended;
    const int unstoppable = QtServiceBase::CannotBeStopped;

    // Replies are joined without a separator: "true" for alive and "false" for pause, which is
    // refused without the CanBeSuspended flag, read together as "truefalse".
    QTest::newRow("two in one read") << none << Writes{"alive\r\npause\r\n"} << QByteArray("truefalse") << QStringList{};
    QTest::newRow("split over two reads") << none << Writes{"ali", "ve\r\n"} << QByteArray("true") << QStringList{};
    QTest::newRow("pause and resume refused") << none << Writes{"pause\r\nresume\r\n"} << QByteArray("falsefalse")
                                              << QStringList{};
    QTest::newRow("pause and resume") << suspend << Writes{"pause\r\nresume\r\n"} << QByteArray("truetrue")
                                      << QStringList{"pause", "resume"};
    QTest::newRow("terminate refused") << unstoppable << Writes{"terminate\r\n"} << QByteArray("false") << QStringList{};
    QTest::newRow("code") << none << Writes{"num:12\r\n"} << QByteArray("true") << QStringList{"command 12"};
    // Text that is not a number still reaches the hook as 0 and is answered "true". Only a command
    // with nothing after the colon, as in the next row, is refused.
    QTest::newRow("code not a number") << none << Writes{"num:x\r\n"} << QByteArray("true") << QStringList{"command 0"};
    QTest::newRow("code missing") << none << Writes{"num:\r\n"} << QByteArray("false") << QStringList{};
    QTest::newRow("unknown and case") << none << Writes{"Alive\r\nhello\r\n"} << QByteArray("falsefalse")
                                      << QStringList{};
    // The length is given because the text contains a NUL: 7 bytes for the first line, 1 for the
    // NUL, 7 for the second line and 1 for the literal's own ending NUL make 16.
    QTest::newRow("text after a NUL is dropped") << none << Writes{QByteArray("alive\r\n\0num:3\r\n", 16)}
                                                 << QByteArray("true") << QStringList{};
    // An empty command ends the read; what follows waits for the next data.
    QTest::newRow("empty command") << none << Writes{"\r\nalive\r\n", "x"} << QByteArray("true") << QStringList{};
}

void TestServiceShell::controlCommands()
{
    QFETCH(int, flags);
    QFETCH(QList<QByteArray>, writes);
    QFETCH(QByteArray, replies);
    QFETCH(QStringList, calls);

    // Nothing hands this service to the server below, so the hooks are reached through the
    // process-wide instance. The service must therefore exist before the first command arrives.
    RecordingService service;
    QTemporaryDir folder;
    QtServiceSysPrivate server;
    server.serviceFlags = QtServiceBase::ServiceFlags(flags);
    server.setPath(folder.filePath("control"));
    QCOMPARE(server.path(), folder.filePath("control"));

    QLocalSocket client;
    client.connectToServer(folder.filePath("control"));
    QVERIFY(client.waitForConnected(5000));
    QByteArray received;
    // Client and server live in the same thread. Neither reads anything until the waiting calls
    // below run the event loop, which is also when this handler fills received.
    connect(&client, &QLocalSocket::readyRead, [&] { received += client.readAll(); });
    for (int i = 0; i < writes.size(); ++i) {
        client.write(writes[i]);
        // Flushing hands the bytes over now, so that each write can arrive as a read of its own
        // and the rows with two writes test what they claim.
        client.flush();
        if (i + 1 < writes.size()) {
            // Every write but the last leaves nothing to answer yet.
            QTest::qWait(50);
            QCOMPARE(received, QByteArray());
        }
    }
    QTRY_COMPARE(received, replies);
    QTest::qWait(20); // and nothing more
    QCOMPARE(received, replies);
    QCOMPARE(service.calls, calls);

    // close() removes the socket file. The next test shows the other case, where a server
    // destroyed without it leaves the file behind.
    server.close();
    QVERIFY(!QFile::exists(folder.filePath("control")));
}

void TestServiceShell::controllerSeesTheControlSocket()
{
    const QtServiceController controller(QStringLiteral("vorn"));
    QVERIFY(!controller.isRunning());
    {
        // A listening socket is enough for the controller to report a running service; nothing
        // here answers a command.
        QtUnixServerSocket server(::socketPath(QStringLiteral("vorn")));
        QVERIFY(server.isListening());
        QVERIFY(controller.isRunning());
        // Another user's controller looks for another socket.
        FakeUserIdentity other;
        other.name = QStringLiteral("someoneelse");
        // The fake ends with this block. The checks after it look for the first user's socket
        // again, so they fail to connect because the server is gone and not because the user
        // differs.
        ScopedPlatformFake<UserIdentity> fake(&other);
        QVERIFY(!controller.isRunning());
    }
    // A server that goes away without close() leaves its file; nobody answers on it.
    QVERIFY(!controller.isRunning());
    QVERIFY(!sendCmd(QStringLiteral("vorn"), QStringLiteral("alive")));
}

void TestServiceShell::tooLongSocketPathIsRefused()
{
    QTemporaryDir folder;
    // The 120 characters exceed the limit of 107 bytes by themselves, whatever the temporary
    // folder is called, yet they still make a valid file name. Only the socket limit can refuse
    // it.
    const QString path = folder.filePath(QString(120, 'p'));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("socket path .* is longer than 107 bytes"));
    QtUnixServerSocket server(path);
    QVERIFY(!server.isListening());
    QCOMPARE(server.path(), QString());
    // A path cut to fit would have left a socket file under a shorter name; the folder must stay
    // empty.
    QVERIFY(QDir(folder.path()).isEmpty());

    QtUnixSocket client;
    QVERIFY(!client.connectTo(path));
}

void TestServiceShell::installRecord()
{
    RecordingCommandRunner runner;
    ScopedPlatformFake<CommandRunner> fake(&runner);
    // With "-i" exec() installs and returns, so no event loop is entered. The rest builds on this
    // step: a repeated install, an uninstall and a repeated uninstall.
    RecordingService installer({"/opt/vorn/bin/vorn", "-i"});
    installer.setServiceDescription(QStringLiteral("VORN Driver"));
    installer.setStartupType(QtServiceController::AutoStartup);
    {
        OutputCapture output;
        QCOMPARE(installer.exec(), 0);
        QCOMPARE(output.text(), QByteArray("The service vorn has been installed under: /opt/vorn/bin/vorn\n"));
    }
    // The record lies inside the mapped root.
    QVERIFY(QFile::exists(TestFramework::root() + "/etc/xdg/QtSoftware.conf"));
    QSettings record = installationRecord();
    QCOMPARE(record.value("services/vorn/path").toString(), QString("/opt/vorn/bin/vorn"));
    QCOMPARE(record.value("services/vorn/description").toString(), QString("VORN Driver"));
    // The startup type is stored as a number, with AutoStartup as 0.
    QCOMPARE(record.value("services/vorn/automaticStartup").toInt(), 0);

    // The other platform's failure-action command is tried once, and its absence is harmless.
    QCOMPARE(runner.calls().size(), 1);
    QCOMPARE(runner.calls().first().program, QString("cmd"));
    QCOMPARE(runner.calls().first().arguments,
             (QStringList{"/c", "sc", "failure", "vorn", "actions=", "restart/100", "reset=", "86400"}));

    const QtServiceController controller(QStringLiteral("vorn"));
    QVERIFY(controller.isInstalled());
    // The record is looked up with the name's exact case, unlike the socket path, which is built
    // from the lower-cased name.
    QVERIFY(!QtServiceController(QStringLiteral("Vorn")).isInstalled());
    QCOMPARE(controller.serviceDescription(), QString("VORN Driver"));
    QCOMPARE(controller.serviceFilePath(), QString("/opt/vorn/bin/vorn"));

    {
        OutputCapture errors(STDERR_FILENO);
        // Installing again is refused only by the message on standard error; the exit code is
        // still 0. The repeated uninstall below behaves the same way.
        QCOMPARE(installer.exec(), 0);
        QCOMPARE(errors.text(), QByteArray("The service vorn is already installed\n"));
    }

    RecordingService uninstaller({"/opt/vorn/bin/vorn", "-u"});
    {
        OutputCapture output;
        QCOMPARE(uninstaller.exec(), 0);
        QCOMPARE(output.text(), QByteArray("The service vorn has been uninstalled.\n"));
    }
    // The same controller object reported the service as installed above, so it must read the
    // record again at each question.
    QVERIFY(!controller.isInstalled());
    QVERIFY(!installationRecord().contains("services/vorn/path"));
    {
        OutputCapture errors(STDERR_FILENO);
        QCOMPARE(uninstaller.exec(), 0);
        QCOMPARE(errors.text(), QByteArray("The service vorn is not installed\n"));
    }
}

void TestServiceShell::logMessageNeedsTheDetachedService()
{
    RecordingSystemLog log;
    ScopedPlatformFake<SystemLog> fake(&log);
    RecordingService service;
    // The service was only constructed, never executed, so its message must not reach the system
    // log.
    service.logMessage(QStringLiteral("not written"), QtServiceBase::Error);
    QVERIFY(log.entries().isEmpty());
}

// This main creates a QCoreApplication without a user interface, which the sockets and the waiting
// calls need.
QTEST_GUILESS_MAIN(TestServiceShell)
#include "tst_serviceshell.moc"
