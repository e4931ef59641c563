/*
 * Stands in for the driver by answering HXApi calls from one process-wide state and noting what
 * the caller asked for. A test fills that state through the helpers or driver(), runs the code,
 * then reads back the settings and records. The functions here touch the state under its mutex, so
 * calls may come from several threads. That mutex is not recursive: code that already holds it
 * must not call a helper that locks it again.
 */
#include "fakevornapi.h"

#include "vornapi.h"

#include <cstring>

namespace fakevornapi {

Driver& driver()
{
    // Built on the first call, which C++ makes thread-safe, and shared by the helpers and the
    // HXApi functions from then on.
    static Driver state;
    return state;
}

void reset()
{
    // The open and close counts and the version text keep their values, so a test that counts
    // opens across a reset has to compare with the earlier count.
    Driver& d = driver();
    QMutexLocker lock(&d.mutex);
    d.settings.clear();
    d.devices.clear();
    d.connected.clear();
    d.maxZ.clear();
    d.heldPrograms.clear();
    d.registrations.clear();
    d.mousePort.clear();
    d.posted.clear();
    d.registeredMasks.clear();
    d.unregistered.clear();
    d.refuseMousePort = false;
}

void setSetting(int device, const QString& name, const QString& value)
{
    Driver& d = driver();
    QMutexLocker lock(&d.mutex);
    // Null and empty differ: a null string removes the entry, while an empty one is stored and
    // still counts as set.
    if (value.isNull())
        d.settings.remove({device, name});
    else
        d.settings.insert({device, name}, value);
}

QString setting(int device, const QString& name)
{
    Driver& d = driver();
    QMutexLocker lock(&d.mutex);
    // A missing setting comes back as a null string, a stored empty one as empty but not null.
    return d.settings.value({device, name});
}

bool hasSetting(int device, const QString& name)
{
    Driver& d = driver();
    QMutexLocker lock(&d.mutex);
    return d.settings.contains({device, name});
}

QList<_PointerEvent> posted()
{
    Driver& d = driver();
    QMutexLocker lock(&d.mutex);
    // The list is returned by value while the lock is held, so the caller can walk it while other
    // threads go on posting.
    return d.posted;
}

QList<QPair<unsigned char, unsigned short>> mousePortSwitches()
{
    Driver& d = driver();
    QMutexLocker lock(&d.mutex);
    return d.mousePort;
}

} // namespace fakevornapi

using fakevornapi::driver;

void HXApiOpen(void)
{
    QMutexLocker lock(&driver().mutex);
    ++driver().opens;
}

void HXApiClose(void)
{
    QMutexLocker lock(&driver().mutex);
    ++driver().closes;
}

void HXApiGetApiVersion(char* buffer)
{
    QMutexLocker lock(&driver().mutex);
    const QByteArray text = driver().version.toLatin1();
    // The extra byte copies the terminating zero. There is no length argument, so the caller's
    // buffer must hold the whole text: ten bytes for "06.00.465".
    std::memcpy(buffer, text.constData(), size_t(text.size()) + 1);
}

unsigned short HXApiGetSetting(unsigned char handle, const char* name, char* buffer, int length)
{
    QMutexLocker lock(&driver().mutex);
    const auto found = driver().settings.constFind({handle, QString::fromUtf8(name)});
    // The buffer stays untouched when the setting is missing, so callers must look at the result
    // first.
    if (found == driver().settings.cend())
        return 0;
    const QByteArray value = found->toUtf8();
    const int copied = qMin(length, int(value.size()));
    std::memcpy(buffer, value.constData(), size_t(copied));
    // The zero is written only when there is room. With length 8, "virtual" gives seven bytes and
    // a zero; with length 4 it gives "virt" and no terminator.
    if (copied < length)
        buffer[copied] = '\0';
    return 1;
}

unsigned short HXApiGetSettingAsInt(unsigned char handle, const char* name, int* value)
{
    QMutexLocker lock(&driver().mutex);
    const auto found = driver().settings.constFind({handle, QString::fromUtf8(name)});
    *value = found == driver().settings.cend() ? 0 : found->toInt();
    // The result tells a missing setting from a stored 0; text that is no number also reads as 0
    // but returns 1.
    return found == driver().settings.cend() ? 0 : 1;
}

unsigned short HXApiSetSetting(unsigned char id, const char* name, const char* value, unsigned short)
{
    // Takes no lock here because setSetting locks. A null value pointer becomes a null string and
    // so removes the setting.
    fakevornapi::setSetting(id, QString::fromUtf8(name), QString::fromUtf8(value));
    return 1;
}

unsigned short HXApiSetSettingFromInt(unsigned char id, const char* name, int value, unsigned short)
{
    fakevornapi::setSetting(id, QString::fromUtf8(name), QString::number(value));
    return 1;
}

unsigned char HXApiGetRelativeDevice(int index)
{
    QMutexLocker lock(&driver().mutex);
    // An index outside the list gives 0, which ends a caller's walk over the devices.
    return driver().devices.value(index, 0);
}

unsigned short HXApiIsDeviceConnected(unsigned char handle, unsigned short* connected)
{
    QMutexLocker lock(&driver().mutex);
    *connected = driver().connected.contains(handle) ? 1 : 0;
    // Succeeds for unknown handles too; those read as not connected.
    return 1;
}

unsigned short HXApiGetMaxZ(unsigned char handle, int* maxZ)
{
    QMutexLocker lock(&driver().mutex);
    *maxZ = driver().maxZ.value(handle, 0);
    // Success depends on the device list, not on maxZ: a listed device without an entry gives 1
    // with a value of 0.
    return driver().devices.contains(handle) ? 1 : 0;
}

unsigned short HXApiMousePortInterfaceEnable(unsigned char handle, unsigned short state)
{
    QMutexLocker lock(&driver().mutex);
    // Recorded before the answer is chosen, so refused switches show up in the record too.
    driver().mousePort.append({handle, state});
    return driver().refuseMousePort ? 0 : 1;
}

unsigned short HXApiRegisterProgram(const char* program, unsigned short registerAsRunning, unsigned short failIfRunning,
                                    unsigned short signalRunningApps)
{
    QMutexLocker lock(&driver().mutex);
    const QString name = QString::fromUtf8(program);
    // Refused attempts are recorded as well, since this comes before the check.
    driver().registrations.append(
        QStringLiteral("%1 %2 %3 %4").arg(name).arg(registerAsRunning).arg(failIfRunning).arg(signalRunningApps));
    if (failIfRunning && driver().heldPrograms.contains(name))
        return 0;
    // A held name stays until reset(); registering again with registerAsRunning 0 does not release
    // it.
    if (registerAsRunning)
        driver().heldPrograms.insert(name);
    return 1;
}

unsigned short HXApiRegisterEvent(unsigned char, unsigned long, unsigned long types, HXApiCallback)
{
    QMutexLocker lock(&driver().mutex);
    // Only the mask is kept. The callback is dropped, so no event is ever delivered through this
    // fake.
    driver().registeredMasks.append(types);
    return 1;
}

unsigned short HXApiUnregisterEvent(HXApiCallback callback)
{
    QMutexLocker lock(&driver().mutex);
    // Kept as a plain pointer so that a test can compare it with the function it expects; whether
    // it was registered before is not checked.
    driver().unregistered.append(reinterpret_cast<void*>(callback));
    return 1;
}

unsigned short HXApiPostPointerEvent(const _PointerEvent* record)
{
    QMutexLocker lock(&driver().mutex);
    // Stores a copy, so the caller may reuse its record after the call.
    driver().posted.append(*record);
    return 1;
}
