// The receiving side of a streamed file transfer: the setup command that checks the target
// before the file message comes, and the command that stands for an empty file. On a server both
// act with the rights of the client that sends the file.

#include "evk/evkcommon/messagedispatcher.h"

#include "evk/evkcomms/clientsocket.h"
#include "evk/evkcomms/commonsocket.h"
#include "evk/evkcomms/peerfilerights.h"
#include "evk/evkcomms/serversocket.h"
#include "evk/evkcommon/evkfileutils.h"
#include "evk/evkcommon/evkparsedargs.h"
#include "evk/evkcommon/evkplatform.h"
#include "evk/evkcommon/evkutils.h"

#include <QCoreApplication>
#include <QFile>

#include <unistd.h>

namespace {
[[noreturn]] void fail(const char* message)
{
    _EVKThrow(QString::fromUtf8(::tr(message)), __FILE__, __LINE__);
}

void checkLockCode(const EVKParsedArgs& args)
{
    if (args.HasNamedArg(QStringLiteral("file_lock_code"))
        && args.NamedScalar(QStringLiteral("file_lock_code"), true) != QString::number(QCoreApplication::applicationPid()))
        fail("The file lock has expired, please close and reopen the dialog");
}

// The local path of a transfer's target, its environment strings expanded.
QString targetPath(const QString& target)
{
    if (target.isEmpty())
        fail("File transfer without target");
    return EVKExpandEnvironmentStrings(NativePath(target));
}

// With the sender's rights: a peer other than our own server must be allowed to create the
// target; an existing target is replaced only when it is read-only or the sender allows it.
void prepareTarget(const QString& path, bool clobberable, bool fromOwnServer)
{
    if (!fromOwnServer && !PeerFileRights::MayCreate(path))
        fail("Not authorised");
    if (!QFile::exists(path))
        return;
    if (!clobberable && EVKIsFileWriteable(path))
        fail("Update failed, client file is writeable");
    if (!EVKSetFileWriteable(path))
        fail("Unable to set writeable");
}
}

void MessageDispatcher::RunWithPeerRights(const std::function<void()>& work) const
{
    if (FromOwnServer()) {
        work();
        return;
    }
    if (!PeerFileRights::Run(ServerSocket::PeerUid(theNode), work))
        fail("Not authorised");
}

void MessageDispatcher::SetupFileTransferCmd()
{
    const QString target = theArgs.NamedScalar(QStringLiteral("target"), false);
    const bool clobberable = theArgs.NamedBool(QStringLiteral("clobberable"), true);
    theArgs.NamedScalar(QStringLiteral("file_id"), true);
    if (gTestFailFileLocation == QLatin1String("MessageDispatcher::SetupFileTransferCmd")
        && TransferName(target) == gTestFailFile) {
        gTestFailFileLocation.clear();
        gTestFailFile.clear();
        _EVKThrow(QStringLiteral("TEST ERROR STC"), __FILE__, __LINE__);
    }
    const QString path = targetPath(target);
    RunWithPeerRights([&] { prepareTarget(path, clobberable, FromOwnServer()); });
    checkLockCode(theArgs);
    Reply(QStringLiteral("target"), target);
    Reply(QStringLiteral("debugtag"), QStringLiteral("c"));
}

void MessageDispatcher::EmptyFileTransferCmd()
{
    const QString target = theArgs.NamedScalar(QStringLiteral("target"), false);
    const bool clobberable = theArgs.NamedBool(QStringLiteral("clobberable"), true);
    const QString fileId = theArgs.NamedScalar(QStringLiteral("file_id"), true);
    checkLockCode(theArgs);
    const QString path = targetPath(target);
    RunWithPeerRights([&] {
        prepareTarget(path, clobberable, FromOwnServer());
        const int fd = PeerFileRights::OpenForWriting(path);
        if (fd < 0)
            fail("Unable to open file");
        ::close(fd);
        if (theArgs.HasNamedArg(QStringLiteral("ro")) && !EVKSetFileReadOnly(path))
            fail("Unable to set readonly");
    });
    CommonSocket::LockFile(target);
    Reply(QStringLiteral("file_id"), fileId);
    Reply(QStringLiteral("debugtag"), QStringLiteral("b"));
}
