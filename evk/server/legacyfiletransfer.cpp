// The legacy file transfer: a file in base64 pieces of at most 1048575 bytes, each an argument of
// its own command, collected per node in a temporary file until a later step copies it to its
// target. A client keeps the pieces from its server under the empty node.

#include "evk/evkcommon/messagedispatcher.h"

#include "evk/evkcomms/peerfilerights.h"
#include "evk/evkcomms/serversocket.h"
#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkparsedargs.h"
#include "evk/evkcommon/evkutils.h"

#include <QFile>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

struct MessageDispatcher::LegacyFileEntry
{
    QTemporaryFile theFile;
    int theCount = 0;
};

namespace {
const qint64 kPieceBytes = 1048575;

[[noreturn]] void fail(const char* message)
{
    _EVKThrow(QString::fromUtf8(::tr(message)), __FILE__, __LINE__);
}

// Copies what the entry's file holds into the open descriptor; false on a short write.
bool copyInto(QTemporaryFile& from, int fd)
{
    if (!from.seek(0))
        return false;
    while (!from.atEnd()) {
        const QByteArray piece = from.read(65536);
        if (piece.isEmpty() || ::write(fd, piece.constData(), size_t(piece.size())) != piece.size())
            return false;
    }
    return true;
}

// The target replaced by the collected pieces; false when it cannot be written. The pieces go
// into target + "~~~" first, so a copy that fails half-way leaves the old target as it was and
// no partial file behind.
bool replaceWith(QTemporaryFile& pieces, const QString& target)
{
    const QString unfinished = target + QStringLiteral("~~~");
    const int fd = PeerFileRights::OpenForWriting(unfinished);
    if (fd < 0)
        return false;
    const bool copied = copyInto(pieces, fd);
    const bool closed = ::close(fd) == 0;
    if (copied && closed
        && ::rename(QFile::encodeName(unfinished).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    QFile::remove(unfinished);
    return false;
}
}

void MessageDispatcher::SendFileAsBase64BlockCmd()
{
    AuthoriseCommand(false);
    const EVKNODE node = FromOwnServer() ? EVKNODE(0, QString()) : theNode;
    const int piece = theArgs.NamedScalar(QStringLiteral("nblock"), false).toInt();
    QMutexLocker lock(&theLegacyFileMutex);
    if (piece == 0)
        theLegacyFileControl.erase(node);
    std::shared_ptr<LegacyFileEntry>& entry = theLegacyFileControl[node];
    if (!entry)
        entry = std::make_shared<LegacyFileEntry>();
    const int expected = entry->theCount++;
    if (piece != expected)
        fail("Internal error");
    if (piece == 0)
        entry->theFile.open();
    if (!entry->theFile.isOpen())
        fail("Internal error");
    const QByteArray bytes = QByteArray::fromBase64(theArgs.NamedScalar(QStringLiteral("encoded"), false).toLatin1());
    if (!entry->theFile.seek(entry->theFile.size()) || entry->theFile.write(bytes) != bytes.size())
        fail("File error");
}

void MessageDispatcher::SendFileAsBase64EpilogCmd()
{
    AuthoriseCommand(false);
}

void MessageDispatcher::LegacyCompleteFileReceive(const QString& target)
{
    std::shared_ptr<LegacyFileEntry> entry;
    {
        QMutexLocker lock(&theLegacyFileMutex);
        const auto found = theLegacyFileControl.find(theNode);
        if (found != theLegacyFileControl.end())
            entry = found->second;
    }
    if (!entry || !entry->theFile.isOpen()
        || (theArgs.HasNamedArg(QStringLiteral("blocks"))
            && theArgs.NamedScalar(QStringLiteral("blocks"), true).toInt() != entry->theCount))
        fail("Internal error");
    bool stored = false;
    RunWithPeerRights([&] { stored = replaceWith(entry->theFile, target); });
    {
        QMutexLocker lock(&theLegacyFileMutex);
        theLegacyFileControl.erase(theNode);
    }
    // An upload that could not be stored is no success.
    if (!stored)
        fail("File error");
}

EVKError MessageDispatcher::LegacyClientCompleteFileReceive(const QString& target)
{
    const EVKNODE server(0, QString());
    std::shared_ptr<LegacyFileEntry> entry;
    {
        QMutexLocker lock(&theLegacyFileMutex);
        const auto found = theLegacyFileControl.find(server);
        if (found != theLegacyFileControl.end())
            entry = found->second;
    }
    if (!entry || !entry->theFile.isOpen())
        return EVKError(QStringLiteral("Internal error"), QStringLiteral(__FILE__), __LINE__);
    if (!replaceWith(entry->theFile, target))
        return EVKError(QStringLiteral("File error"), QStringLiteral(__FILE__), __LINE__);
    QMutexLocker lock(&theLegacyFileMutex);
    theLegacyFileControl.erase(server);
    return EVKError();
}

void MessageDispatcher::LegacyTransmitFileToClient(QFile& file)
{
    if (!file.isOpen())
        fail("File error");
    int pieces = 0;
    const auto send = [&](int type, const std::vector<QString>& args) {
        EVKParsedArgs reply;
        const EVKError error = ServerSocket::SendCommand(EVKMessageType(type), args, &reply, theNode, QString());
        CheckDispatchThread();
        if (!!error)
            throw error;
    };
    while (!file.atEnd()) {
        const QByteArray piece = file.read(kPieceBytes);
        if (piece.isEmpty())
            break;
        std::vector<QString> args;
        EVKArgs::MakeArg(args, QStringLiteral("nblock"), QString::number(pieces));
        EVKArgs::MakeArg(args, QStringLiteral("encoded"), QString::fromLatin1(piece.toBase64()));
        send(eMsgSendFileAsBase64Block, args);
        ++pieces;
    }
    std::vector<QString> epilog;
    EVKArgs::MakeArg(epilog, QStringLiteral("blocks"), QString::number(pieces));
    send(eMsgSendFileAsBase64Epilog, epilog);
}
