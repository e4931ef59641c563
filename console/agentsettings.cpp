#include "console/agentsettings.h"

#include "vornapiinternal.h"

QString AgentSettings::text(unsigned char handle, const QString& name)
{
    return HXApiGetSetting(handle, name);
}

int AgentSettings::integer(unsigned char handle, const char* name, int failed)
{
    int value = 0;
    return HXApiGetSettingAsInt(handle, name, &value) ? value : failed;
}

QString AgentSettings::controllerText(int controller, const char* name)
{
    if (controller < 1 || controller > 255)
        return QString();
    char buffer[256] = {};
    if (!HXApiGetControllerSetting(static_cast<unsigned char>(controller), name, buffer, sizeof buffer))
        return QString();
    return QString::fromLatin1(buffer);
}

void AgentSettings::setInteger(unsigned char handle, const char* name, int value)
{
    HXApiSetSettingFromInt(handle, name, value, handle != 0 ? 1 : 0);
}

void AgentSettings::setText(unsigned char handle, const QString& name, const QString& value)
{
    HXApiSetSetting(handle, name, value, handle != 0 ? 1 : 0);
}

QList<unsigned char> AgentSettings::devices()
{
    // Handles are 8-bit, so a list that does not end by then is not believed any further.
    const int kMostDevices = 255;
    QList<unsigned char> handles;
    for (int index = 0; index < kMostDevices; ++index) {
        const unsigned char handle = HXApiGetRelativeDevice(index);
        if (handle == 0)
            break;
        handles.append(handle);
    }
    return handles;
}
