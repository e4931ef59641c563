/*
 * Passes each settings call on to the driver's library, turning its integer results into bool and
 * its text into QString. The QString overloads only convert the key to UTF-8 and call their const
 * char* twin, so the library is reached from one place per operation.
 */
#include "vorn-gestures/input/vornsettings.h"

#include "vornapi.h"

namespace {
constexpr int kValueBufferSize = 1024;
}

bool vornGetSetting(unsigned char device, const char* key, QString& value)
{
    char buffer[kValueBufferSize] = {};
    // The buffer starts zeroed and the library gets one byte less than its size, so the last byte
    // stays zero and ends the text.
    if (!HXApiGetSetting(device, key, buffer, kValueBufferSize - 1)) {
        value.clear();
        return false;
    }
    value = QString::fromUtf8(buffer);
    return true;
}

bool vornGetSetting(unsigned char device, const QString& key, QString& value)
{
    // The temporary byte array lives until the full expression ends, so the key pointer stays
    // valid throughout the call.
    return vornGetSetting(device, key.toUtf8().constData(), value);
}

bool vornGetSettingAsInt(unsigned char device, const char* key, int* value)
{
    return HXApiGetSettingAsInt(device, key, value) != 0;
}

bool vornGetSettingAsInt(unsigned char device, const QString& key, int* value)
{
    return vornGetSettingAsInt(device, key.toUtf8().constData(), value);
}

bool vornSetSetting(unsigned char device, const char* key, const QString& value)
{
    return HXApiSetSetting(device, key, value.toUtf8().constData(), 1) != 0;
}

bool vornSetSetting(unsigned char device, const QString& key, const QString& value)
{
    return vornSetSetting(device, key.toUtf8().constData(), value);
}

bool vornSetSettingAsInt(unsigned char device, const char* key, int value)
{
    return HXApiSetSettingFromInt(device, key, value, 1) != 0;
}

bool vornSetSettingAsInt(unsigned char device, const QString& key, int value)
{
    return vornSetSettingAsInt(device, key.toUtf8().constData(), value);
}
