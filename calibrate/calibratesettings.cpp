/*
 * Wraps the client API's setting calls in Qt types, without a cache of its own. StoredSetting and
 * RestoreSetting form a pair: the first tells a missing value from an empty one, and the second
 * needs that difference to put the old state back.
 */
#include "calibrate/calibratesettings.h"

#include "appkit/utilsbase/utilsreadsetting.h"

#include "vornapi.h"
#include "vornapiinternal.h"

#include <QByteArray>

namespace calibrate {

QString Setting(unsigned char handle, const QString& name)
{
    return HXApiGetSetting(handle, name);
}

int IntSetting(unsigned char handle, const QString& name)
{
    // The leading :: is required: the two-parameter function of this namespace hides the global
    // one.
    return ::IntSetting(handle, name.toUtf8().constData(), 0);
}

std::optional<QString> StoredSetting(unsigned char handle, const QString& name)
{
    int size = 0;
    // Only the success of the call matters, as proof that a value exists; the size is not used.
    if (!HXApiGetSettingSize(handle, name.toUtf8().constData(), &size))
        return std::nullopt;
    return HXApiGetSetting(handle, name);
}

void SetSetting(unsigned char handle, const QString& name, const QString& value)
{
    HXApiSetSetting(handle, name, value, 1);
}

void SetIntSetting(unsigned char handle, const QString& name, int value)
{
    HXApiSetSettingFromInt(handle, name.toUtf8().constData(), value, 1);
}

void RestoreSetting(unsigned char handle, const QString& name, const std::optional<QString>& value)
{
    // No earlier value means removal; writing an empty text instead would leave the device with a
    // stored value.
    if (value)
        SetSetting(handle, name, *value);
    else
        HXApiRemove(handle, name.toUtf8().constData());
}

} // namespace calibrate
