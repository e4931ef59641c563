// File transfer over a real client and server: files uploaded to the server (kept there
// compressed) and downloaded back arrive as they were; the receiving commands' checks; a failed or
// cancelled transfer leaves no partial file; an upload from a client of another user writes only
// where that user may, and one from a client that cannot be identified writes nothing; the legacy
// transfer in pieces.

#include "serverfixture.h"

#include "evk/client/legacyfiletransfer.h"
#include "evk/evkcomms/clientsocket.h"
#include "evk/evkcomms/commonsocket.h"
#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkmessagetype.h"
#include "evk/evkcommon/messagedispatcher.h"
#include "platform/peercredentials.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <grp.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
// The user id the upload child runs under. It is a uint like ownerOf()'s result because QCOMPARE
// takes two values of one type.
const uint kNobody = 65534;
// The digest a client sends, not the password's text; addUser() and login() both take this form.
// It is computed during static initialisation, before main creates the application object.
const QString kPassword = ServerFixture::clientDigest("secret");

// The fixed seed gives the same bytes on each run, so a failure can be repeated. Random bytes
// hardly compress, which keeps the travelling stream about as long as the file.
QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator generator(seed);
    // Left uninitialised because the loop below fills every byte; bounded(256) yields 0 to 255.
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(generator.bounded(256));
    return bytes;
}

// Creates missing parent folders first, so a test may name a path in a folder that does not exist
// yet. An empty array counts as success, since 0 bytes written equals size 0.
bool write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// An unreadable file gives a marker, not an empty array; otherwise a missing file would pass where
// an empty one is expected.
QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Unpacks with the product's own CommonSocket::Uncompress. The marker keeps a stream that fails to
// unpack apart from one that unpacks to nothing.
QByteArray gunzip(const QString& path)
{
    QFile file(path);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    return CommonSocket::Uncompress(&file, &out) ? out.data() : QByteArray("<damaged>");
}

// lstat looks at the entry itself and does not follow a symbolic link. A failure gives uint(-1),
// which equals neither root's 0 nor kNobody, so a missing file fails the owner checks.
uint ownerOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_uid : uint(-1);
}

// chmod sets exactly the given mode, whereas the mode of a newly made file or folder also depends
// on the umask.
bool chmodTo(const QString& path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// The client socket's send, from a thread of its own: the application's thread never sends.
QString upload(const QString& source, const QString& target, std::initializer_list<std::pair<const char*, QString>> more = {})
{
    // The arguments common to the uploads; what a test passes in more, such as clobberable or
    // file_lock_code, is appended behind them.
    std::vector<QString> args = ServerFixture::args({{"target", target}, {"file_id", "up"}, {"nfile", "1"}, {"nfiles", "1"}});
    for (const auto& item : more)
        EVKArgs::MakeArg(args, QString::fromLatin1(item.first), item.second);
    // This outcome covers the setup and the sending only. An error at the finish comes with the
    // next command: the row "at the finish" gets "ok!" here and "TEST ERROR MFT" from collect().
    QString outcome;
    // The lambda holds args, source and outcome by reference. The join below keeps them alive for
    // the thread and makes its write to outcome visible before the return.
    std::thread sender([&] {
        EVKParsedArgs reply;
        outcome = ClientSocket::SendCommand(QString(), eMsgFileTransfer, args, &reply, source, nullptr);
    });
    sender.join();
    return outcome;
}

// The next command collects the answer to the file sent before it.
QString collect()
{
    // A no-op has nothing of its own to report here, so an error it returns belongs to the upload
    // before it. Without this call that answer would turn up in a later, unrelated command.
    return ServerFixture::call(eMsgNop, {});
}

// Unlike upload(), this returns the whole outcome in one call, including the client's unpacking,
// so no collect() follows.
QString download(const QString& source, const QString& target, bool readOnly = false)
{
    std::vector<QString> args =
        ServerFixture::args({{"mode", "download"}, {"source", source}, {"target", target}, {"file_id", "down"}});
    // The flag is the argument's presence; its value stays empty.
    if (readOnly)
        EVKArgs::MakeArg(args, QStringLiteral("ro"), QString());
    return ServerFixture::call(eMsgAPIOperation, args);
}

// Every entry below the folder.
QStringList listing(const QString& folder)
{
    // Full paths, sorted because QDirIterator promises no order and the lists are compared as a
    // whole. Hidden and System bring in dot files and dangling links, so a leftover of that kind
    // shows as well.
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    found.sort();
    return found;
}

// Looks for names that end in tildes, the mark of a file still being received. Tests expect an
// empty list once a transfer has ended, whether it succeeded or not.
QStringList unfinished(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, {"*~~~", "*~~~~"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

// srvupload as another user: the child drops every group and its user before it starts.
class UserProcess : public QProcess
{
public:
    // Id 0 means no change: the child then keeps the test's own user and groups.
    explicit UserProcess(uint uid)
        : theUid(uid)
    {
    }

protected:
    // QProcess calls this in the forked child just before the program is executed, so the test
    // process itself keeps its rights.
    void setupChildProcess() override
    {
        // The order matters: once setuid has given up root, the groups can no longer be changed.
        // The group id gets the same number as the user id. If a step fails, _exit ends the child
        // before the program starts, and skips the exit handlers inherited from the test process.
        if (theUid != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(theUid) != 0 || ::setuid(theUid) != 0))
            _exit(99);
    }

private:
    const uint theUid;
};

// A peer's owner is never found.
class NoPeers : public PeerCredentials
{
public:
    // Reports failure and leaves the output id untouched.
    bool loopbackPeerUid(quint32, quint16, quint32, quint16, uint&) const override { return false; }
};
}

// Client and server share this process, which is why a test can set the server's failure hooks or
// its peer lookup directly. A usual test writes a file below theClient, calls upload(), then
// collect() for the final answer, and only then looks at theServer's folder on disk. Where the
// operating-system user behind the connection matters, runUpload() starts srvupload as a separate
// process instead.
class TestFileTransfer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { ServerFixture::stop(); }
    void init();

    void roundTripKeepsTheBytes_data();
    void roundTripKeepsTheBytes();
    void emptyAndReadOnlyDownloads();
    void damagedDownloadKeepsTheOldTarget();
    void existingTargets_data();
    void existingTargets();
    void lockCode_data();
    void lockCode();
    void failedTransferLeavesNoPartialFile_data();
    void failedTransferLeavesNoPartialFile();
    void cancelledTransferLeavesNoPartialFile();
    void anotherUsersUploadWritesOnlyWhereThatUserMay_data();
    void anotherUsersUploadWritesOnlyWhereThatUserMay();
    void unidentifiedClientWritesNothing();
    void legacyTransferInPieces();

private:
    // srvupload's output, run as uid.
    QString runUpload(uint uid, const QString& source, const QString& target);

    // Removed with everything below it when the test object is destroyed.
    QTemporaryDir theDir;
    // This folder and theServer are emptied before each data row. The folder "clientroot" beside
    // them, used by runUpload(), is not, so its contents last from test to test.
    QString theClient;
    QString theServer;
};

void TestFileTransfer::initTestCase()
{
    ServerFixture::start();
    QVERIFY(theDir.isValid());
    // Another user's client must reach its folders and its program.
    QVERIFY(chmodTo(theDir.path(), 0755));
    // Only the paths are set here; init() makes the folders.
    theClient = theDir.filePath("client");
    theServer = theDir.filePath("server");
}

void TestFileTransfer::init()
{
    // removeRecursively() also returns true for a folder that does not exist, so the first run
    // passes too. Checking the result stops a row from starting with an earlier row's files.
    QVERIFY(QDir(theClient).removeRecursively() && QDir(theServer).removeRecursively());
    QVERIFY(QDir().mkpath(theClient) && QDir().mkpath(theServer));
}

void TestFileTransfer::roundTripKeepsTheBytes_data()
{
    // The sizes cover an empty file, the smallest one, and streams of many blocks, both hardly and
    // highly compressible.
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("0 bytes") << QByteArray();
    QTest::newRow("1 byte") << QByteArray("x");
    QTest::newRow("3 MiB") << randomBytes(3 * 1024 * 1024, 7);
    // The text has 18 characters and 3145728 / 18 rounds down to 174762 repeats, so this row holds
    // 3145716 bytes, 12 short of 3 MiB.
    QTest::newRow("3 MiB of text") << QByteArray("compressible text ").repeated(3 * 1024 * 1024 / 18);
}

void TestFileTransfer::roundTripKeepsTheBytes()
{
    QFETCH(QByteArray, bytes);
    const QString source = theClient + "/source.bin";
    // The folder "files" does not exist yet, so the server has to make it, and the "#" must
    // survive in the name. The download below likewise needs a new folder "back" at the client.
    const QString stored = theServer + "/files/stored#2";
    const QString back = theClient + "/back/copy.bin";
    QVERIFY(write(source, bytes));

    QCOMPARE(upload(source, stored), QString("ok!"));
    // The stored file may be examined only after this: upload() can return before the server has
    // finished with it.
    QCOMPARE(collect(), QString("ok!"));
    // The server keeps what travelled: the file gzip-compressed.
    QVERIFY(read(stored).startsWith("\x1f\x8b"));
    // Holds for the empty row too: the server then keeps a gzip stream that unpacks to nothing,
    // not a file of size 0.
    QCOMPARE(gunzip(stored), bytes);

    QCOMPARE(download(stored, back), QString("ok!"));
    QCOMPARE(read(back), bytes);
    // Searches the common parent, so both the client's and the server's side are covered.
    QCOMPARE(unfinished(theDir.path()), QStringList());
}

void TestFileTransfer::emptyAndReadOnlyDownloads()
{
    // An empty stored file travels as the empty-file command alone.
    const QString empty = theServer + "/empty";
    // Written straight to disk, because an uploaded empty file would be stored as a gzip stream
    // and so would not be empty.
    QVERIFY(write(empty, QByteArray()));
    const QString target = theClient + "/made/empty";
    QCOMPARE(download(empty, target, true), QString("ok!"));
    QVERIFY(QFileInfo(target).isFile());
    QCOMPARE(QFileInfo(target).size(), qint64(0));
    // Masks the three write bits; with "ro" none of them may be left, so the expected value is the
    // empty set.
    QCOMPARE(QFileInfo(target).permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther), QFile::Permissions());

    // A read-only target is replaced, and read-only again.
    const QString source = theClient + "/source";
    const QString stored = theServer + "/stored";
    const QString back = theClient + "/back";
    // The old target is written while it is still writeable and only then made read-only.
    QVERIFY(write(source, "new contents") && write(back, "old"));
    QVERIFY(chmodTo(back, 0444));
    QCOMPARE(upload(source, stored), QString("ok!"));
    QCOMPARE(collect(), QString("ok!"));
    QCOMPARE(download(stored, back, true), QString("ok!"));
    QCOMPARE(read(back), QByteArray("new contents"));
    QCOMPARE(QFileInfo(back).permissions() & QFile::WriteOwner, QFile::Permissions());
}

void TestFileTransfer::damagedDownloadKeepsTheOldTarget()
{
    // What the server keeps is not a compressed stream: the client cannot unpack it.
    const QString stored = theServer + "/damaged";
    const QString back = theClient + "/kept";
    QVERIFY(write(stored, "plain bytes, never compressed") && write(back, "old"));
    QVERIFY(chmodTo(back, 0444)); // a target the download may replace
    const QString outcome = download(stored, back);
    // Only the start of the message is compared; the rest is left open.
    QVERIFY2(outcome.startsWith("Uncompress of"), qPrintable(outcome));
    // The old contents survive only if the client unpacks elsewhere and replaces the target after
    // that has succeeded.
    QCOMPARE(read(back), QByteArray("old"));
    QCOMPARE(unfinished(theDir.path()), QStringList());
}

void TestFileTransfer::existingTargets_data()
{
    // QtTest wants each cell to have exactly its column's type, hence the mode_t casts below; a
    // bare 0644 is an int.
    QTest::addColumn<mode_t>("mode");
    QTest::addColumn<QString>("clobberable");
    QTest::addColumn<QString>("outcome");
    // A writeable target stops the upload unless clobberable is "y" or "1"; "n" acts like leaving
    // it out. A read-only target is replaced without it.
    QTest::newRow("writeable") << mode_t(0644) << "" << "Update failed, client file is writeable";
    QTest::newRow("writeable, clobberable n") << mode_t(0644) << "n" << "Update failed, client file is writeable";
    QTest::newRow("writeable, clobberable y") << mode_t(0644) << "y" << "ok!";
    QTest::newRow("writeable, clobberable 1") << mode_t(0644) << "1" << "ok!";
    QTest::newRow("read-only") << mode_t(0444) << "" << "ok!";
}

void TestFileTransfer::existingTargets()
{
    QFETCH(mode_t, mode);
    QFETCH(QString, clobberable);
    QFETCH(QString, outcome);
    const QString source = theClient + "/source";
    const QString stored = theServer + "/stored";
    QVERIFY(write(source, "new") && write(stored, "old"));
    QVERIFY(chmodTo(stored, mode));

    // An empty cell leaves the argument out altogether and does not send it empty.
    const QString answer = clobberable.isEmpty() ? upload(source, stored) : upload(source, stored, {{"clobberable", clobberable}});
    QCOMPARE(answer, outcome);
    // Also after a refusal the connection is ready for the next command, with no error left over.
    QCOMPARE(collect(), QString("ok!"));
    // After a success the target holds gzip data and must be unpacked. After a refusal it is still
    // the plain "old" written above, which gunzip() could not read.
    QCOMPARE(outcome == "ok!" ? gunzip(stored) : read(stored), QByteArray(outcome == "ok!" ? "new" : "old"));
}

void TestFileTransfer::lockCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("outcome");
    // The test's own process id is the right code, because the server runs in this process.
    QTest::newRow("the server's process") << QString::number(QCoreApplication::applicationPid()) << "ok!";
    QTest::newRow("another process") << "1" << "The file lock has expired, please close and reopen the dialog";
}

void TestFileTransfer::lockCode()
{
    QFETCH(QString, code);
    QFETCH(QString, outcome);
    const QString source = theClient + "/source";
    QVERIFY(write(source, "x"));
    QCOMPARE(upload(source, theServer + "/locked", {{"file_lock_code", code}}), outcome);
    QCOMPARE(collect(), QString("ok!"));
    // A refused lock code must not leave even an empty target behind.
    QCOMPARE(QFile::exists(theServer + "/locked"), outcome == "ok!");
}

void TestFileTransfer::failedTransferLeavesNoPartialFile_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("uploaded");
    QTest::addColumn<QString>("collected");
    // A failure at the setup is upload()'s own answer, so nothing is left to collect. One at the
    // finish comes after the sending has been reported as "ok!" and reaches collect().
    QTest::newRow("at the setup") << "MessageDispatcher::SetupFileTransferCmd" << "TEST ERROR STC" << "ok!";
    QTest::newRow("at the finish") << "eMsgFileTransfer" << "ok!" << "TEST ERROR MFT";
}

void TestFileTransfer::failedTransferLeavesNoPartialFile()
{
    QFETCH(QString, location);
    QFETCH(QString, uploaded);
    QFETCH(QString, collected);
    const QString source = theClient + "/source";
    QVERIFY(write(source, randomBytes(200000, 3)));
    // Arms the failure hook with the place and the file. The name given is "report", although the
    // target is "report#5".
    gTestFailFileLocation = location;
    gTestFailFile = "report";
    QCOMPARE(upload(source, theServer + "/report#5"), uploaded);
    QCOMPARE(collect(), collected);
    QCOMPARE(QDir(theServer).entryList(QDir::Files), QStringList());
    // The hook's place is empty again only after the failure was raised there. This shows that the
    // intended spot was reached and that later tests run without the hook.
    QVERIFY(gTestFailFileLocation.isEmpty());
}

void TestFileTransfer::cancelledTransferLeavesNoPartialFile()
{
    const QString source = theClient + "/large";
    const QString stored = theServer + "/large";
    // Large and hardly compressible, so that plenty is still to be sent when the first progress
    // report triggers the cancel.
    QVERIFY(write(source, randomBytes(16 * 1024 * 1024, 11)));

    // The client cancels its running command once the first blocks have gone.
    ClientSocket* socket = ClientSocket::PrimaryInstance();
    // Atomic because the progress handler may set it on a sending thread while the test's thread
    // polls it.
    std::atomic<bool> cancelled{false};
    // The direct connection runs the handler at once in the thread that reports the progress. A
    // queued one would wait for this thread's event loop, which does not run while upload() joins
    // its sender.
    const QMetaObject::Connection watch = QObject::connect(
        socket, &ClientSocket::evkSigFileProgress, socket,
        [&](QString, qint64 done, qint64, int, int) {
            // exchange() returns the earlier value, so AbortCommand() is called once however many
            // reports follow.
            if (done > 0 && !cancelled.exchange(true))
                socket->AbortCommand();
        },
        Qt::DirectConnection);
    QCOMPARE(upload(source, stored), QString("ok!"));
    // Waits with a time limit, as upload() may return before the first block has been reported.
    QTRY_VERIFY(cancelled);
    // The command that waits for the file's answer hears of the cancel, or comes after it.
    const QString first = collect();
    QVERIFY2(first == "ok!" || first == "Cancelled by user", qPrintable(first));
    // Whichever answer came first, the cancel must not spill over into a second command.
    QCOMPARE(collect(), QString("ok!"));
    // The handler refers to the local flag, so it has to go before the function returns.
    QObject::disconnect(watch);
    QCOMPARE(QDir(theServer).entryList(QDir::Files), QStringList());
}

QString TestFileTransfer::runUpload(uint uid, const QString& source, const QString& target)
{
    // The child's own data store, where that user may write.
    const QString root = theDir.filePath("clientroot");
    QDir().mkpath(root);
    // Opened to everyone because the child may run as a user who does not own the folder.
    chmodTo(root, 0777);
    UserProcess child(uid);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VORN_ROOT", root);
    environment.insert("HOME", root);
    environment.insert("XDG_CONFIG_HOME", root + "/.config");
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(root);
    // The child connects to this process's server by its port and prints one line each for the
    // upload and the collect.
    child.start(QStringLiteral(SRVUPLOAD_PATH), {QString::number(ServerFixture::port()), source, target});
    if (!child.waitForFinished(20000)) {
        // A child that hangs becomes an ordinary comparison failure with "<hung>". The second wait
        // reaps it before the QProcess is destroyed.
        child.kill();
        child.waitForFinished();
        return "<hung>";
    }
    // trimmed() drops the final line end, so the rows can state the two lines exactly. Anything on
    // the error output is appended and makes the comparison fail.
    return QString::fromUtf8(child.readAllStandardOutput()).trimmed() + QString::fromUtf8(child.readAllStandardError());
}

void TestFileTransfer::anotherUsersUploadWritesOnlyWhereThatUserMay_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("outcome");
    // Targets are relative to theServer; the folders "open", "private" and "closed" get their
    // modes in the test itself.
    QTest::newRow("a folder it may write") << "open/mine" << "upload: ok!\ncollect: ok!";
    QTest::newRow("a new folder in one it may write") << "open/new/mine" << "upload: ok!\ncollect: ok!";
    QTest::newRow("a folder it may not write") << "private/theirs" << "upload: Not authorised\ncollect: ok!";
    QTest::newRow("a new folder in one it may not write") << "private/new/theirs" << "upload: Not authorised\ncollect: ok!";
    // "closed/sub" is itself open to everyone, but its parent admits root only, so the path as a
    // whole has to be checked.
    QTest::newRow("a folder it may not enter") << "closed/sub/theirs" << "upload: Not authorised\ncollect: ok!";
    // The folder permits writing, so only the file stands in the way: a user cannot change the
    // mode of a file that root owns.
    QTest::newRow("another user's read-only file") << "open/roots" << "upload: Unable to set writeable\ncollect: ok!";
}

void TestFileTransfer::anotherUsersUploadWritesOnlyWhereThatUserMay()
{
    if (geteuid() != 0)
        QSKIP("needs root to run a client as another user");
    QFETCH(QString, target);
    QFETCH(QString, outcome);
    QVERIFY(QDir(theServer).mkpath("open") && QDir(theServer).mkpath("private") && QDir(theServer).mkpath("closed/sub"));
    // The modes are set explicitly, since mkpath() leaves them to the umask.
    QVERIFY(chmodTo(theServer, 0755) && chmodTo(theServer + "/open", 0777) && chmodTo(theServer + "/private", 0755));
    QVERIFY(chmodTo(theServer + "/closed", 0700) && chmodTo(theServer + "/closed/sub", 0777));
    QVERIFY(write(theServer + "/open/roots", "root's") && chmodTo(theServer + "/open/roots", 0444));
    // Placed in clientroot and made readable for all, because the child has to read it as another
    // user.
    const QString source = theDir.filePath("clientroot/upload.bin");
    const QByteArray bytes = randomBytes(300000, 5);
    QVERIFY(write(source, bytes) && chmodTo(source, 0644));
    // Taken after the setup is complete, so that a refused upload which still made a folder shows
    // as a difference.
    const QStringList before = listing(theServer);

    const QString path = theServer + "/" + target;
    QCOMPARE(runUpload(kNobody, source, path), outcome);
    if (outcome.startsWith("upload: ok!")) {
        QCOMPARE(gunzip(path), bytes);
        QCOMPARE(ownerOf(path), kNobody);
        // A folder it made is its own.
        QCOMPARE(ownerOf(QFileInfo(path).absolutePath()), target.count('/') > 1 ? kNobody : 0u);
    } else {
        QCOMPARE(listing(theServer), before);
        // The listing compares names only, so the contents of the existing file need their own
        // check.
        QCOMPARE(read(theServer + "/open/roots"), QByteArray("root's"));
    }
    QCOMPARE(unfinished(theServer), QStringList());
}

void TestFileTransfer::unidentifiedClientWritesNothing()
{
    NoPeers noPeers;
    // Replaces the lookup for this whole process, and thereby for the server in it.
    PeerCredentials::setInstance(&noPeers);
    const QString source = theDir.filePath("clientroot/upload.bin");
    QVERIFY(write(source, "x"));
    // With id 0 the child keeps the test's own user, so no root is needed here. That user may
    // write the folder, so the refusal can come only from the failed lookup.
    const QString answer = runUpload(0, source, theServer + "/unknown");
    // Put back before the comparisons: a failing QCOMPARE returns at once and would leave the
    // server with a pointer to the local noPeers.
    PeerCredentials::setInstance(nullptr);
    QCOMPARE(answer, QString("upload: Not authorised\ncollect: ok!"));
    QCOMPARE(listing(theServer), QStringList());
}

void TestFileTransfer::legacyTransferInPieces()
{
    // 2097160 bytes in all: two full pieces of 1048575 and a last one of 10.
    const QByteArray bytes = randomBytes(2 * 1048575 + 10, 9); // three pieces
    const QString source = theClient + "/pieces";
    const QString stored = theServer + "/pieces";
    QVERIFY(write(source, bytes));
    // Sends the pieces and then the "legacycomplete" command, which joins them into target. It
    // returns the outcome as text.
    auto send = [&](const QString& target) {
        const std::vector<QString> complete = ServerFixture::args({{"mode", "legacycomplete"}, {"target", target}});
        EVKError outcome;
        std::thread sender([&] {
            EVKParsedArgs reply;
            outcome = LegacyTransmitClientFileRequest(eMsgAPIOperation, complete, source, &reply);
        });
        sender.join();
        return QString(outcome);
    };

    // The pieces need a session with a user.
    ServerFixture::logout();
    QCOMPARE(send(stored), QString("Not authorised"));
    ServerFixture::clearUsers();
    ServerFixture::addUser("ann", kPassword);
    QVERIFY(ServerFixture::login("ann", kPassword));
    QCOMPARE(send(stored), QString("ok!"));
    // Compared without unpacking: this way stores the file as it is, unlike upload().
    QCOMPARE(read(stored), bytes);

    // A target that cannot be written is no success; the pieces are gone all the same.
    QVERIFY(write(theServer + "/plain", "x"));
    // "plain" is a file, so no folder of that name can be made. This fails for root as well, where
    // a mere permission would not stop it.
    QCOMPARE(send(theServer + "/plain/pieces"), QString("File error"));
    QCOMPARE(listing(theServer), (QStringList{theServer + "/pieces", theServer + "/plain"}));
    // Completing again without sending first fails, which shows that the failed attempt above used
    // up its pieces.
    QCOMPARE(QString(ServerFixture::call(eMsgAPIOperation, ServerFixture::args({{"mode", "legacycomplete"}, {"target", stored}}))),
             QString("Internal error"));

    // A piece out of order is refused; a new piece 0 starts over.
    QCOMPARE(QString(ServerFixture::call(eMsgSendFileAsBase64Block, ServerFixture::args({{"nblock", "1"}, {"encoded", "AA=="}}))),
             QString("Internal error"));

    // The way back: the client keeps the server's pieces and completes them itself.
    QCOMPARE(QString(ServerFixture::call(eMsgAPIOperation, ServerFixture::args({{"mode", "legacysend"}, {"source", stored}}))),
             QString("ok!"));
    EVKParsedArgs none;
    std::vector<QString> response;
    // Used here as the client's end, without any request arguments, just to reach the completing
    // step.
    MessageDispatcher client(none, response);
    const QString back = theClient + "/back";
    QCOMPARE(QString(client.LegacyClientCompleteFileReceive(back)), QString("ok!"));
    QCOMPARE(read(back), bytes);
    // The first completion consumed the pieces, so a second finds none.
    QCOMPARE(QString(client.LegacyClientCompleteFileReceive(back)), QString("Internal error"));
    ServerFixture::logout();
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestFileTransfer)
#include "tst_filetransfer.moc"
