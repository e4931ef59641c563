#include "utils/utilsrequest.h"

#include "utils/utilsoutput.h"

#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkerror.h"
#include "vornapiinternal.h"

bool GenericRequest(const std::vector<QString>& items, EVKParsedArgs* reply)
{
    const QByteArray text = EVKArgs::AsString(items, char(0x04)).toUtf8();
    QByteArray bytes;
    if (!InternalApiGeneric(text.constData(), bytes))
        return false;
    if (!reply)
        return true;
    try {
        reply->FromRaw(bytes);
    } catch (const EVKError& error) {
        // A reply that cannot be read is no answer; the last error would name an older failure.
        ErrLine(QString(error).toLocal8Bit());
        return false;
    }
    return true;
}

std::vector<QString> RequestItems(const QString& mode)
{
    std::vector<QString> items;
    EVKArgs::MakeArg(items, QStringLiteral("mode"), mode);
    return items;
}

std::vector<QString> DeviceRequestItems(const QString& mode, unsigned char handle)
{
    std::vector<QString> items = RequestItems(mode);
    EVKArgs::MakeArg(items, QStringLiteral("id"), QString::number(handle));
    return items;
}
