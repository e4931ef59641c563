// HID feature reports, through the generic request.

#include "api/apiboundary.h"
#include "api/apitrace.h"
#include "api/include/vornapi.h"
#include "api/internalrequest.h"

#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkparsedargs.h"

#include <cstring>
#include <limits>

namespace {
const int kLoggedErrorLength = 1023;

QString base64(const char* data, unsigned int length)
{
    return QString::fromLatin1(QByteArray(data, int(length)).toBase64());
}

bool refuseBuffer(const void* bytes, unsigned int length)
{
    if (length > unsigned(std::numeric_limits<int>::max())) {
        LastError::Set(QStringLiteral("Invalid value for length"));
        return true;
    }
    if (bytes || length == 0)
        return false;
    LastError::Set(QStringLiteral("Invalid value for buffer"));
    return true;
}

// After the generic request's own lines: the error once more, then the leaving line.
unsigned short failed(const char* name)
{
    ApiTrace() << "Server reports error:" << LastError::Text().left(kLoggedErrorLength);
    ApiTrace() << "Leaving " << name;
    return 0;
}
}

unsigned short HXApiHidSetFeature(unsigned char handle, int interfaceNumber, const char* data, unsigned int length)
{
    return NoThrow<unsigned short>(0, [&]() -> unsigned short {
        ApiTrace() << "Entering HXApiHidSetFeature ";
        if (refuseBuffer(data, length))
            return failed("HXApiHidSetFeature");
        std::vector<QString> items;
        EVKArgs::MakeArg(items, QStringLiteral("mode"), QStringLiteral("hidsetfeature"));
        EVKArgs::MakeArg(items, QStringLiteral("data"), base64(data, length));
        EVKArgs::MakeArg(items, QStringLiteral("id"), QString::number(handle));
        EVKArgs::MakeArg(items, QStringLiteral("buffer_length"), QString::number(length));
        EVKArgs::MakeArg(items, QStringLiteral("iface"), QString::number(interfaceNumber));
        if (!InternalRequest(QString(), items, nullptr))
            return failed("HXApiHidSetFeature");
        ApiTrace() << "Leaving HXApiHidSetFeature";
        return 1;
    });
}

unsigned short HXApiHidGetFeature(unsigned char handle, int interfaceNumber, char* buffer, unsigned int length)
{
    return NoThrow<unsigned short>(0, [&]() -> unsigned short {
        ApiTrace() << "Entering HXApiHidGetFeature ";
        if (refuseBuffer(buffer, length))
            return failed("HXApiHidGetFeature");
        std::vector<QString> items;
        EVKArgs::MakeArg(items, QStringLiteral("mode"), QStringLiteral("hidgetfeature"));
        EVKArgs::MakeArg(items, QStringLiteral("data"), base64(buffer, length));
        EVKArgs::MakeArg(items, QStringLiteral("id"), QString::number(handle));
        EVKArgs::MakeArg(items, QStringLiteral("expected_length"), QString::number(length));
        EVKArgs::MakeArg(items, QStringLiteral("iface"), QString::number(interfaceNumber));
        EVKParsedArgs reply;
        if (!InternalRequest(items, reply))
            return failed("HXApiHidGetFeature");
        const QByteArray response =
            QByteArray::fromBase64(reply.NamedScalar(QStringLiteral("response_data"), false).toLatin1());
        if (unsigned(response.size()) > length) {
            const QString message = QStringLiteral("Response length exceeds passed buffer length");
            LastError::Set(message);
            ApiTrace() << "Setting error:" << message;
            return 0;
        }
        if (!response.isEmpty())
            std::memcpy(buffer, response.constData(), size_t(response.size()));
        ApiTrace() << "Leaving HXApiHidGetFeature";
        return 1;
    });
}
