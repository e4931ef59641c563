// Settings: reading, writing and removing global, controller and device values.

#include "api/apiboundary.h"
#include "api/apicall.h"
#include "api/apitext.h"
#include "api/include/vornapi.h"
#include "api/settingaccess.h"

#include "evk/evkcommon/evkparsedargs.h"

namespace {
const QString kNullValue = QStringLiteral("<NULL-VALUE>");
const QString kRotation = QStringLiteral("private.screen_rotation.angle");
// HXApiGetSettingAsInt reads through a buffer of this size.
const int kIntBufferSize = 64;

// Sends the read and copies the first value into the caller's buffer; 0 when there is none.
unsigned short CopyFirstValue(ApiCall& call, char* buffer, int length)
{
    QString value;
    if (!ReadFirstValue(call, value))
        return 0;
    CopyOut(value, buffer, length);
    call.Leave();
    return 1;
}
}

void AddGetSettingArgs(ApiCall& call, unsigned char handle, const QString& name)
{
    call.Arg(QStringLiteral("mode"), QStringLiteral("getsetting"))
        .Arg(QStringLiteral("name"), name.toLower())
        .BoolArg(QStringLiteral("is_device"), handle != 0)
        .Arg(QStringLiteral("id"), handle);
}

void AddGetControllerSettingArgs(ApiCall& call, unsigned char controller, const QString& name)
{
    call.Arg(QStringLiteral("mode"), QStringLiteral("getcontrollersetting"))
        .Arg(QStringLiteral("name"), name.toLower())
        .Arg(QStringLiteral("id"), controller);
}

bool ReadFirstValue(ApiCall& call, QString& value)
{
    if (!call.Exec())
        return false;
    const std::vector<QString>& values = call.Reply().NamedVector(QStringLiteral("value"));
    if (values.empty()) {
        call.Fail(QStringLiteral("Not found"));
        return false;
    }
    value = values.front();
    return true;
}

unsigned short SetSettingText(unsigned char id, const QString& name, const QString& value, bool isDevice, bool isInt)
{
    ApiCall call("HXApiSetSettingInternal");
    call.Arg(QStringLiteral("mode"), QStringLiteral("setsetting"))
        .Arg(QStringLiteral("name"), name)
        .Arg(QStringLiteral("id"), id)
        .BoolArg(QStringLiteral("is_int"), isInt)
        .BoolArg(QStringLiteral("is_device"), isDevice)
        .Arg(QStringLiteral("value"), value);
    if (!call.Exec())
        return 0;
    call.Leave();
    return 1;
}

unsigned short HXApiSetSettingInternal(unsigned char id, const char* name, const char* value, unsigned short isDevice,
                                       unsigned short isInt)
{
    return SetSettingText(id, FromC(name), FromC(value), isDevice != 0, isInt != 0);
}

unsigned short HXApiGetSetting(unsigned char handle, const char* name, char* buffer, int length)
{
    return NoThrow<unsigned short>(0, [&]() -> unsigned short {
        const QString text = FromC(name);
        ApiCall call("HXApiGetSetting", QStringLiteral(" ") + text);
        AddGetSettingArgs(call, handle, text);
        return CopyFirstValue(call, buffer, length);
    });
}

unsigned short HXApiGetControllerSetting(unsigned char controllerId, const char* name, char* buffer, int length)
{
    return NoThrow<unsigned short>(0, [&]() -> unsigned short {
        const QString text = FromC(name);
        ApiCall call("HXApiGetControllerSetting", text);
        AddGetControllerSettingArgs(call, controllerId, text);
        return CopyFirstValue(call, buffer, length);
    });
}

unsigned short HXApiGetSettingAsInt(unsigned char handle, const char* name, int* value)
{
    return NoThrow<unsigned short>(0, [&]() -> unsigned short {
        char buffer[kIntBufferSize];
        const unsigned short ok = HXApiGetSetting(handle, name, buffer, sizeof buffer);
        bool isNumber = false;
        const int number = ok ? QByteArray(buffer).toInt(&isNumber, 10) : 0;
        if (value)
            *value = isNumber ? number : 0;
        return ok;
    });
}

unsigned short HXApiSetSetting(unsigned char id, const char* name, const char* value, unsigned short isDevice)
{
    return NoThrow<unsigned short>(0, [&]() -> unsigned short { return HXApiSetSettingInternal(id, name, value, isDevice, 0); });
}

unsigned short HXApiSetSettingFromInt(unsigned char id, const char* name, int value, unsigned short isDevice)
{
    return NoThrow<unsigned short>(
        0, [&] { return SetSettingText(id, FromC(name), QString::number(value), isDevice != 0, true); });
}

unsigned short HXApiRemove(unsigned char id, const char* name)
{
    return NoThrow<unsigned short>(0, [&]() -> unsigned short { return SetSettingText(id, FromC(name), kNullValue, false, false); });
}

unsigned short HXApiGetRotate(unsigned char handle, int* angle)
{
    return NoThrow<unsigned short>(1, [&]() -> unsigned short {
        HXApiGetSettingAsInt(handle, kRotation.toLatin1().constData(), angle);
        return 1;
    });
}
