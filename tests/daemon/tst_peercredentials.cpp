#include "platform/peercredentials.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const uint kNobody = 65534;

// A child process that runs as nobody.
class NobodyProcess : public QProcess
{
protected:
    void setupChildProcess() override
    {
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0)
            _exit(99);
    }
};

uint ownerOf(const QString& path)
{
    struct stat info{};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_uid : uint(-1);
}

// Opens as uid; the descriptor is closed again. errno of a failure, 0 on success.
int openError(const QString& path, uint uid, int flags)
{
    const int fd = PeerCredentials::instance().openAsUser(path, uid, flags, 0644);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}
}

class TestPeerCredentials : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void identifiesTheOwnerOfTheOtherEnd();
    void unknownOrRemoteEndsAreNotIdentified();
    void opensWithTheUsersRights_data();
    void opensWithTheUsersRights();
    void createdFilesBelongToTheUser();
    void ownRightsComeBack();

private:
    QTemporaryDir theDir;
};

void TestPeerCredentials::initTestCase()
{
    if (geteuid() != 0)
        QSKIP("needs root to act as another user");
    QVERIFY(theDir.isValid());
    // nobody may look into the folder, write only into "open".
    QVERIFY(QFile::setPermissions(theDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                     | QFileDevice::ReadOther | QFileDevice::ExeOther));
    QVERIFY(QDir(theDir.path()).mkdir("open"));
    QVERIFY(::chmod(QFile::encodeName(theDir.filePath("open")).constData(), 0777) == 0);
    for (const char* name : {"public", "private"}) {
        QFile file(theDir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    QVERIFY(::chmod(QFile::encodeName(theDir.filePath("public")).constData(), 0644) == 0);
    QVERIFY(::chmod(QFile::encodeName(theDir.filePath("private")).constData(), 0600) == 0);
    QVERIFY(QFile::link(theDir.filePath("public"), theDir.filePath("link")));
}

void TestPeerCredentials::identifiesTheOwnerOfTheOtherEnd()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    for (const uint user : {uint(0), kNobody}) {
        // The peer holds its connection open until it is killed.
        NobodyProcess nobody;
        QProcess own;
        QProcess& peer = user == 0 ? own : static_cast<QProcess&>(nobody);
        peer.start("bash", {"-c", QString("exec 3<>/dev/tcp/127.0.0.1/%1; sleep 20").arg(server.serverPort())});
        QVERIFY(peer.waitForStarted());
        QVERIFY(server.waitForNewConnection(5000));
        QTcpSocket* accepted = server.nextPendingConnection();
        QVERIFY(accepted);
        uint uid = 12345;
        QVERIFY(PeerCredentials::instance().loopbackPeerUid(accepted->localAddress().toIPv4Address(), accepted->localPort(),
                                                            accepted->peerAddress().toIPv4Address(), accepted->peerPort(), uid));
        QCOMPARE(uid, user);
        peer.kill();
        peer.waitForFinished();
        delete accepted;
    }
}

void TestPeerCredentials::unknownOrRemoteEndsAreNotIdentified()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    QVERIFY(server.waitForNewConnection(5000));
    QTcpSocket* accepted = server.nextPendingConnection();
    const quint32 loopback = QHostAddress(QHostAddress::LocalHost).toIPv4Address();
    uint uid = 12345;
    QVERIFY(!PeerCredentials::instance().loopbackPeerUid(loopback, accepted->localPort(), loopback, quint16(accepted->peerPort() + 1), uid));
    QVERIFY(!PeerCredentials::instance().loopbackPeerUid(loopback, accepted->localPort(), QHostAddress("10.1.2.3").toIPv4Address(),
                                                         accepted->peerPort(), uid));
    QCOMPARE(uid, 12345u);
    delete accepted;
}

void TestPeerCredentials::opensWithTheUsersRights_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<uint>("uid");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("error");

    QTest::newRow("nobody reads a public file") << "public" << kNobody << O_RDONLY << 0;
    QTest::newRow("nobody cannot write it") << "public" << kNobody << O_WRONLY << EACCES;
    QTest::newRow("nobody cannot read a private file") << "private" << kNobody << O_RDONLY << EACCES;
    QTest::newRow("nobody cannot create beside it") << "new" << kNobody << (O_WRONLY | O_CREAT) << EACCES;
    QTest::newRow("a link is never followed") << "link" << uint(0) << O_RDONLY << ELOOP;
    QTest::newRow("root reads the private file") << "private" << uint(0) << O_RDONLY << 0;
    QTest::newRow("a uid without an account") << "public" << 54321u << O_RDONLY << EACCES;
}

void TestPeerCredentials::opensWithTheUsersRights()
{
    QFETCH(QString, name);
    QFETCH(uint, uid);
    QFETCH(int, flags);
    QFETCH(int, error);
    QCOMPARE(openError(theDir.filePath(name), uid, flags), error);
}

void TestPeerCredentials::createdFilesBelongToTheUser()
{
    const QString path = theDir.filePath("open/dump.sql");
    QCOMPARE(openError(path, kNobody, O_WRONLY | O_CREAT | O_TRUNC), 0);
    QCOMPARE(ownerOf(path), kNobody);
}

void TestPeerCredentials::ownRightsComeBack()
{
    QCOMPARE(openError(theDir.filePath("private"), kNobody, O_RDONLY), EACCES);
    // The thread is root again: an ordinary open of the private file works.
    QFile file(theDir.filePath("private"));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(QFile(theDir.filePath("root-made")).open(QIODevice::WriteOnly));
    QCOMPARE(ownerOf(theDir.filePath("root-made")), 0u);
}

QTEST_GUILESS_MAIN(TestPeerCredentials)
#include "tst_peercredentials.moc"
