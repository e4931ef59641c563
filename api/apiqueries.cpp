// Versions, the device list by position and the per-client mouse-port switch.

#include "api/apiboundary.h"
#include "api/apicall.h"
#include "api/apitext.h"
#include "api/apitrace.h"
#include "api/devicelist.h"
#include "api/include/vornapi.h"

#include "evk/evkcommon/evkparsedargs.h"

namespace {
const char* const kApiVersion = "06.00.465";
const int kApiVersionBytes = 10;
const int kDriverVersionBytes = 16;
}

bool RelativeDevice(int index, unsigned char& handle)
{
    handle = 0;
    ApiCall call("HXApiGetRelativeDevice");
    call.Arg(QStringLiteral("mode"), QStringLiteral("getrelativedevice")).Arg(QStringLiteral("index"), index);
    if (!call.Exec())
        return false;
    // Past the end the daemon answers with an "error" item, not with a failure.
    if (call.Reply().HasNamedArg(QStringLiteral("error"))) {
        const QString& error = call.Reply().NamedScalar(QStringLiteral("error"), false);
        ApiTrace() << "Server reports error:" << error;
        LastError::Set(error);
        return true;
    }
    call.Leave();
    handle = static_cast<unsigned char>(call.Reply().NamedScalar(QStringLiteral("handle"), true).toUInt());
    return true;
}

bool AllDevices(std::vector<unsigned char>& handles)
{
    for (int index = 0;; ++index) {
        unsigned char handle = 0;
        if (!RelativeDevice(index, handle))
            return false;
        if (handle == 0)
            return true;
        handles.push_back(handle);
    }
}

unsigned short HXApiGetDriverVersion(char* buffer)
{
    return NoThrow<unsigned short>(0, [&]() -> unsigned short {
        ApiCall call("HXApiGetDriverVersion");
        call.Arg(QStringLiteral("mode"), QStringLiteral("getdriverversion"));
        if (!call.Exec())
            return 0;
        CopyOut(call.Reply().NamedScalar(QStringLiteral("version"), false), buffer, kDriverVersionBytes);
        call.Leave();
        return 1;
    });
}

void HXApiGetApiVersion(char* buffer)
{
    CopyOut(QString::fromLatin1(kApiVersion), buffer, kApiVersionBytes);
}

unsigned short HXApiMousePortInterfaceEnable(unsigned char, unsigned short state)
{
    return NoThrow<unsigned short>(0, [&]() -> unsigned short {
        ApiCall call("HXApiMousePortInterfaceEnable");
        call.Arg(QStringLiteral("mode"), QStringLiteral("mouseportinterfaceenable")).BoolArg(QStringLiteral("state"), state != 0);
        if (!call.Exec())
            return 0;
        call.Leave();
        return 1;
    });
}

unsigned char HXApiGetRelativeDevice(int index)
{
    return NoThrow<unsigned char>(0, [&] {
        unsigned char handle = 0;
        RelativeDevice(index, handle);
        return handle;
    });
}

int HXApiGetRelativeDeviceFromHandle(unsigned char handle)
{
    return NoThrow(-1, [&] {
        ApiCall call("HXApiGetRelativeDevice");
        call.Arg(QStringLiteral("mode"), QStringLiteral("getrelativedevicefromhandle")).Arg(QStringLiteral("handle"), handle);
        if (!call.Exec())
            return -1;
        call.Leave();
        return int(call.Reply().NamedScalar(QStringLiteral("index"), false).toUInt());
    });
}
