#pragma once

// The shared fake driver (vorn_tuio_fakeapi) in the shape the gestures tests use it.

#include "fakevornapi.h"

namespace fakedriver {
inline fakeapi::FakeDriver& driver()
{
    return fakeapi::FakeDriver::instance();
}
// A null value removes the setting.
inline void setSetting(unsigned char device, const QString& name, const QString& value)
{
    if (value.isNull())
        driver().removeSetting(device, name);
    else
        driver().setSetting(device, name, value);
}
inline void setDevices(const QList<unsigned char>& handles, const QSet<unsigned char>& connected)
{
    driver().setDevices(handles, connected);
}
inline int calls(const QString& name)
{
    return driver().lifecycleCalls().count(name);
}
} // namespace fakedriver
