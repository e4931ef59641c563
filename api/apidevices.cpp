// Program names, devices, raw packets and calibration requests.

#include "api/apiboundary.h"
#include "api/apicall.h"
#include "api/apitext.h"
#include "api/include/vornapi.h"

#include "evk/evkcommon/evkparsedargs.h"

namespace {
// Sends the request and writes the leaving line; for operations whose reply is not read.
unsigned short run(ApiCall& call)
{
    if (!call.Exec())
        return 0;
    call.Leave();
    return 1;
}
}

unsigned short HXApiRegisterProgram(const char* program, unsigned short registerAsRunning, unsigned short failIfRunning,
                                    unsigned short signalRunningApps)
{
    return NoThrow<unsigned short>(0, [&]() -> unsigned short {
        ApiCall call("HXApiRegisterProgram");
        call.Arg(QStringLiteral("mode"), QStringLiteral("registerprogram"))
            .Arg(QStringLiteral("program"), FromC(program))
            .BoolArg(QStringLiteral("registerasrunning"), registerAsRunning != 0)
            .BoolArg(QStringLiteral("failifrunning"), failIfRunning != 0)
            .BoolArg(QStringLiteral("signalrunningapps"), signalRunningApps != 0)
            .Arg(QStringLiteral("value"), QStringLiteral("0"));
        return run(call);
    });
}

unsigned short HXApiIsDeviceConnected(unsigned char handle, unsigned short* connected)
{
    return NoThrow<unsigned short>(0, [&]() -> unsigned short {
        ApiCall call("HXApiIsDeviceConnected", QStringLiteral(" "));
        call.Arg(QStringLiteral("mode"), QStringLiteral("isdeviceconnected")).Arg(QStringLiteral("id"), handle);
        if (!call.Exec())
            return 0;
        if (connected)
            *connected = call.Reply().NamedBool(QStringLiteral("connected"), false) ? 1 : 0;
        call.Leave();
        return 1;
    });
}

unsigned short HXApiDeleteDevice(unsigned char handle)
{
    return NoThrow<unsigned short>(0, [&]() -> unsigned short {
        ApiCall call("HXApiDeleteDevice", QStringLiteral(" "));
        call.Arg(QStringLiteral("mode"), QStringLiteral("deldevice")).Arg(QStringLiteral("device"), handle);
        return run(call);
    });
}

unsigned short HXApiAddDevice(int controller, const char* name, unsigned char* newHandle)
{
    return NoThrow<unsigned short>(0, [&]() -> unsigned short {
        ApiCall call("HXApiAddDevice", QStringLiteral(" "));
        call.Arg(QStringLiteral("mode"), QStringLiteral("adddevice"))
            .Arg(QStringLiteral("controller"), controller)
            .Arg(QStringLiteral("name"), FromC(name));
        if (!call.Exec())
            return 0;
        if (newHandle)
            *newHandle = static_cast<unsigned char>(call.Reply().NamedScalar(QStringLiteral("newhandle"), false).toInt());
        call.Leave();
        return 1;
    });
}

unsigned short HXApiGetMaxZ(unsigned char handle, int* maxZ)
{
    return NoThrow<unsigned short>(0, [&]() -> unsigned short {
        ApiCall call("HXApiGetMaxZ", QStringLiteral(" "));
        call.Arg(QStringLiteral("id"), handle).Arg(QStringLiteral("mode"), QStringLiteral("getmaxz"));
        if (!call.Exec())
            return 0;
        if (maxZ)
            *maxZ = call.Reply().NamedScalar(QStringLiteral("maxz"), true).toInt();
        call.Leave();
        return 1;
    });
}

unsigned short HXApiPostPacketBytes(unsigned char handle, const char* hexText)
{
    return NoThrow<unsigned short>(0, [&]() -> unsigned short {
        ApiCall call("HXApiPostPacketBytes", QStringLiteral(" "));
        call.Arg(QStringLiteral("id"), handle)
            .Arg(QStringLiteral("mode"), QStringLiteral("postpacketbytes"))
            .Arg(QStringLiteral("data"), FromC(hexText));
        return run(call);
    });
}

unsigned short HXApiCalibrate(unsigned char handle, int toolbar, const char* calmode)
{
    return NoThrow<unsigned short>(0, [&]() -> unsigned short {
        ApiCall call("HXApiCalibrate");
        call.Arg(QStringLiteral("mode"), QStringLiteral("calibrate"))
            .Arg(QStringLiteral("id"), handle)
            .Arg(QStringLiteral("toolbar"), toolbar)
            .Arg(QStringLiteral("calmode"), FromC(calmode).toLower());
        return run(call);
    });
}
