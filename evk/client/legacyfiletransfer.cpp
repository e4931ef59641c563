#include "evk/client/legacyfiletransfer.h"

#include "evk/client/evkrequest.h"
#include "evk/evkcomms/clientsocket.h"
#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evkmessagetype.h"
#include "evk/evkcommon/evkparsedargs.h"

#include <QFile>

namespace {
const qint64 kPieceBytes = 1048575;
}

EVKError LegacyTransmitClientFileRequest(unsigned long type, const std::vector<QString>& args, const QString& filePath,
                                         EVKParsedArgs* result)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return EVKError(QStringLiteral("file error"), QStringLiteral(__FILE__), __LINE__);
    int pieces = 0;
    while (!file.atEnd()) {
        const QByteArray piece = file.read(kPieceBytes);
        if (piece.isEmpty())
            break;
        std::vector<QString> pieceArgs;
        EVKArgs::MakeArg(pieceArgs, QStringLiteral("nblock"), QString::number(pieces));
        EVKArgs::MakeArg(pieceArgs, QStringLiteral("encoded"), QString::fromLatin1(piece.toBase64()));
        EVKParsedArgs reply;
        const EVKError sent = ClientSocket::SendCommand(QString(), eMsgSendFileAsBase64Block,
                                                        EVKRequest::StdArgs(EVKGetMainObject1(), pieceArgs), &reply,
                                                        QString(), nullptr);
        if (!!sent)
            return sent;
        ++pieces;
    }
    std::vector<QString> final = args;
    EVKArgs::MakeArg(final, QStringLiteral("blocks"), QString::number(pieces));
    return ClientSocket::SendCommand(QString(), type, final, result, QString(), nullptr);
}
