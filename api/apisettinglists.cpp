// The room a setting needs, the list of setting names and a setting's help text, and the
// Qt-string forms of reading and writing one setting.

#include "api/apiboundary.h"
#include "api/apicall.h"
#include "api/apitext.h"
#include "api/apitrace.h"
#include "api/include/vornapi.h"
#include "api/include/vornapiinternal.h"
#include "api/settingaccess.h"

#include "evk/evkcommon/evkparsedargs.h"

namespace {
unsigned short storeSize(ApiCall& call, int* size)
{
    QString value;
    if (!ReadFirstValue(call, value))
        return 0;
    if (size)
        *size = value.size() + 1;
    call.Leave();
    return 1;
}

// The caller-buffer rule: a null buffer asks for the room (the text and its NUL), a buffer
// shorter than that is refused untouched, else the text is copied with its NUL.
unsigned short copyText(ApiCall& call, const QString& text, const QString& emptyError, bool logEmpty, char* buffer,
                        int* length)
{
    if (text.isEmpty()) {
        if (logEmpty) {
            call.Fail(emptyError);
        } else {
            LastError::Set(emptyError);
        }
        return 0;
    }
    if (!length) {
        LastError::Set(QStringLiteral("Invalid value for length"));
        return 0;
    }
    if (!buffer) {
        *length = text.size() + 1;
        call.Leave();
        return 1;
    }
    if (text.size() >= *length) {
        ApiTrace() << "Buffer too small";
        LastError::Set(QStringLiteral("Buffer too small"));
        return 0;
    }
    CopyOut(text, buffer, text.size() + 1);
    call.Leave();
    return 1;
}
}

QString HXApiGetSetting(unsigned char handle, const QString& name)
{
    return NoThrow(QString(), [&] {
        ApiCall call("", QString());
        ApiTrace() << "Entering HXApiGetSetting (internal)" << name;
        AddGetSettingArgs(call, handle, name);
        QString value;
        if (!ReadFirstValue(call, value))
            return QString();
        ApiTrace() << "Leaving HXApiGetSetting";
        return value;
    });
}

unsigned short HXApiSetSetting(unsigned char id, const QString& name, const QString& value, unsigned short isDevice)
{
    // The texts go over the wire as they are (UTF-8): nothing of them is lost on the way.
    return NoThrow<unsigned short>(0, [&]() -> unsigned short { return SetSettingText(id, name, value, isDevice != 0, false); });
}

unsigned short HXApiGetSettingSize(unsigned char handle, const char* name, int* size)
{
    if (size)
        *size = -1;
    return NoThrow<unsigned short>(0, [&]() -> unsigned short {
        const QString text = FromC(name);
        ApiCall call("HXApiGetSettingSize", text);
        AddGetSettingArgs(call, handle, text);
        return storeSize(call, size);
    });
}

unsigned short HXApiGetControllerSettingSize(unsigned char controller, const char* name, int* size)
{
    if (size)
        *size = -1;
    return NoThrow<unsigned short>(0, [&]() -> unsigned short {
        const QString text = FromC(name);
        ApiCall call("HXApiGetControllerSettingSize", text);
        AddGetControllerSettingArgs(call, controller, text);
        return storeSize(call, size);
    });
}

unsigned short HXApiGetSettings(unsigned char handle, unsigned short includeUnused, const char* pattern, char* buffer,
                                int* length)
{
    return NoThrow<unsigned short>(0, [&]() -> unsigned short {
        const QString text = FromC(pattern);
        ApiCall call("HXApiGetSettings", text);
        call.Arg(QStringLiteral("mode"), QStringLiteral("getsettings"))
            .Arg(QStringLiteral("id"), handle)
            .BoolArg(QStringLiteral("include_unused"), includeUnused != 0)
            .Arg(QStringLiteral("pattern"), text.toLower());
        if (!call.Exec())
            return 0;
        const QString names = call.Reply().NamedScalar(QStringLiteral("value"), true);
        return copyText(call, names, QStringLiteral("Not found"), true, buffer, length);
    });
}

unsigned short HXApiGetSettingHelp(const char* name, char* buffer, int* length)
{
    return NoThrow<unsigned short>(0, [&]() -> unsigned short {
        ApiCall call("HXApiGetSettingHelp");
        call.Arg(QStringLiteral("mode"), QStringLiteral("gethelp")).Arg(QStringLiteral("name"), FromC(name).toLower());
        if (!call.Exec())
            return 0;
        const std::vector<QString>& help = call.Reply().NamedVector(QStringLiteral("help_text"));
        const QString text = help.empty() ? QString() : help.front();
        return copyText(call, text, QStringLiteral("No help text for this setting"), false, buffer, length);
    });
}
