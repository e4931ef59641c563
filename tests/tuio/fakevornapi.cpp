/*
 * Implements the HXApi functions as thin wrappers around one process-wide FakeDriver, which holds
 * the settings, devices and registrations and logs what callers do. A test prepares answers
 * through the setters, lets the code under test call the HXApi functions, then reads the logs
 * back. State is kept behind a single mutex that does not nest, so methods finish with the lock
 * before they call one another. The write hook and the event callbacks run with the lock released,
 * so they may call into the driver themselves.
 */
#include "fakevornapi.h"

#include "vornapiinternal.h"

#include <QMutexLocker>

#include <cstring>

namespace fakeapi {

FakeDriver& FakeDriver::instance()
{
    // Built on first use and kept until the program ends, so state carries over from one test to
    // the next unless reset() is called.
    static FakeDriver driver;
    return driver;
}

// Also ends a hold on posting. A thread parked in recordPosted() can only go on once this lock is
// dropped, so its record lands in the list that was just cleared.
void FakeDriver::reset()
{
    QMutexLocker lock(&theMutex);
    theSettings.clear();
    theDevices.clear();
    theConnected.clear();
    theVersion = "06.00.465";
    theRegisterResult = true;
    theHeld.clear();
    theMousePortResult = true;
    thePosted.clear();
    thePostingHeld = false;
    thePostingReleased.wakeAll();
    theWrites.clear();
    theMousePort.clear();
    theRegistrations.clear();
    theLifecycle.clear();
    thePrograms.clear();
    theMaxZ.clear();
    theWriteHook = nullptr;
}

QList<QPair<unsigned char, QString>> FakeDriver::settingWrites() const
{
    QMutexLocker lock(&theMutex);
    return theWrites;
}

// Runs the hook, then logs the write, then stores the value. A write of "1" to "Speed" is logged
// as "Speed = 1" in the caller's spelling, but stored under "speed".
void FakeDriver::recordSettingWrite(unsigned char device, const QString& name, const QString& value)
{
    std::function<void(unsigned char, const QString&)> hook;
    {
        QMutexLocker lock(&theMutex);
        // The hook is copied out and called without the lock: it may block for as long as a test
        // likes, or query the driver, without stopping other threads.
        hook = theWriteHook;
    }
    if (hook)
        hook(device, name);
    {
        QMutexLocker lock(&theMutex);
        theWrites.append({device, name + QStringLiteral(" = ") + value});
    }
    // setSetting() takes the mutex itself, so the block above has to end first; calling it with
    // the lock held would deadlock.
    setSetting(device, name, value);
}

void FakeDriver::setWriteHook(std::function<void(unsigned char device, const QString& name)> hook)
{
    QMutexLocker lock(&theMutex);
    theWriteHook = std::move(hook);
}

void FakeDriver::setSetting(unsigned char device, const QString& name, const QString& value)
{
    QMutexLocker lock(&theMutex);
    // The lower-case key makes names match whatever their case, and a second write to the same
    // device and name replaces the first.
    theSettings.insert({device, name.toLower()}, value);
}

void FakeDriver::removeSetting(unsigned char device, const QString& name)
{
    QMutexLocker lock(&theMutex);
    theSettings.remove({device, name.toLower()});
}

QString FakeDriver::setting(unsigned char device, const QString& name) const
{
    QMutexLocker lock(&theMutex);
    // A missing setting and one stored as empty text look alike here; getSetting() tells them
    // apart by its result.
    return theSettings.value({device, name.toLower()});
}

void FakeDriver::setDevices(const QList<unsigned char>& handles, const QSet<unsigned char>& connected)
{
    QMutexLocker lock(&theMutex);
    theDevices = handles;
    theConnected = connected;
}

void FakeDriver::setApiVersion(const QByteArray& version)
{
    QMutexLocker lock(&theMutex);
    theVersion = version;
}

void FakeDriver::setRegisterProgramResult(bool accepted)
{
    QMutexLocker lock(&theMutex);
    theRegisterResult = accepted;
}

void FakeDriver::setMaxZ(unsigned char device, int maxZ)
{
    QMutexLocker lock(&theMutex);
    theMaxZ.insert(device, maxZ);
}

// Leaves *value untouched when the device has no entry.
bool FakeDriver::maxZ(unsigned char device, int* value) const
{
    QMutexLocker lock(&theMutex);
    const auto found = theMaxZ.constFind(device);
    if (found == theMaxZ.constEnd())
        return false;
    *value = found.value();
    return true;
}

void FakeDriver::setHeldPrograms(const QSet<QString>& names)
{
    QMutexLocker lock(&theMutex);
    theHeld = names;
}

void FakeDriver::setMousePortResult(bool accepted)
{
    QMutexLocker lock(&theMutex);
    theMousePortResult = accepted;
}

QList<_PointerEvent> FakeDriver::postedRecords() const
{
    QMutexLocker lock(&theMutex);
    return thePosted;
}

bool FakeDriver::mousePortResult() const
{
    QMutexLocker lock(&theMutex);
    return theMousePortResult;
}

// Blocks the calling thread while posting is held. The wait gives up the mutex while it sleeps,
// which is what lets holdPosting(), reset() and isPostingWaiting() get in meanwhile.
void FakeDriver::recordPosted(const _PointerEvent& record)
{
    QMutexLocker lock(&theMutex);
    // Tested in a loop because a condition can wake without cause, and because posting may be held
    // again before this thread gets the mutex back.
    while (thePostingHeld) {
        thePostingWaiting = true;
        thePostingReleased.wait(&theMutex);
    }
    thePostingWaiting = false;
    thePosted.append(record);
}

void FakeDriver::holdPosting(bool hold)
{
    QMutexLocker lock(&theMutex);
    thePostingHeld = hold;
    if (!hold)
        thePostingReleased.wakeAll();
}

bool FakeDriver::isPostingWaiting() const
{
    QMutexLocker lock(&theMutex);
    return thePostingWaiting;
}

// Works on a snapshot of the registrations with the mutex free, so a callback may register or
// unregister during delivery. One removed after the snapshot was taken is still called in this
// round.
void FakeDriver::deliver(const _PointerEvent& record)
{
    const QList<Registration> all = registrations();
    for (const Registration& r : all) {
        // Types are a bit mask, so one shared bit is enough. Handle 0 in a registration accepts
        // records of any device.
        if ((r.types & record.type) && (r.handle == 0 || r.handle == record.hDevice)) {
            // A fresh copy per callback: what one of them changes in the record does not reach the
            // next.
            _PointerEvent copy = record;
            r.callback(r.context, &copy);
        }
    }
}

// The zeroed record has device 0, so only registrations made with handle 0 receive it.
void FakeDriver::deliverConfiguration(int subKind)
{
    _PointerEvent record;
    std::memset(&record, 0, sizeof record);
    record.type = _EventTypeConfiguration;
    record._pe._configEvent.subKind = uint16_t(subKind);
    deliver(record);
}

QList<QPair<unsigned char, unsigned short>> FakeDriver::mousePortCalls() const
{
    QMutexLocker lock(&theMutex);
    return theMousePort;
}

void FakeDriver::clearMousePortCalls()
{
    QMutexLocker lock(&theMutex);
    theMousePort.clear();
}

QList<Registration> FakeDriver::registrations() const
{
    QMutexLocker lock(&theMutex);
    return theRegistrations;
}

QStringList FakeDriver::lifecycleCalls() const
{
    QMutexLocker lock(&theMutex);
    return theLifecycle;
}

QStringList FakeDriver::registeredPrograms() const
{
    QMutexLocker lock(&theMutex);
    return thePrograms;
}

// Returns false and leaves value alone when the setting is absent.
bool FakeDriver::getSetting(unsigned char device, const QString& name, QString& value) const
{
    QMutexLocker lock(&theMutex);
    const auto found = theSettings.constFind({device, name.toLower()});
    if (found == theSettings.constEnd())
        return false;
    value = found.value();
    return true;
}

void FakeDriver::recordMousePort(unsigned char handle, unsigned short state)
{
    QMutexLocker lock(&theMutex);
    theMousePort.append({handle, state});
}

void FakeDriver::recordLifecycle(const QString& call)
{
    QMutexLocker lock(&theMutex);
    theLifecycle.append(call);
}

void FakeDriver::addRegistration(const Registration& registration)
{
    QMutexLocker lock(&theMutex);
    theRegistrations.append(registration);
}

void FakeDriver::removeRegistrations(HXApiCallback callback)
{
    QMutexLocker lock(&theMutex);
    // Goes from the end because removeAt() shifts the later entries down; going forwards would
    // skip the entry after each one removed. A callback registered twice loses both entries.
    for (int i = theRegistrations.size() - 1; i >= 0; --i) {
        if (theRegistrations.at(i).callback == callback)
            theRegistrations.removeAt(i);
    }
}

// The name is logged even when the registration is refused. With both flags set, a first call for
// "A" holds the name and returns the configured result; a second finds "A" held and returns false.
bool FakeDriver::registerProgram(const QString& name, bool registerAsRunning, bool failIfRunning)
{
    QMutexLocker lock(&theMutex);
    thePrograms.append(name);
    if (failIfRunning && theHeld.contains(name))
        return false;
    // The name becomes held even if the configured result is a refusal.
    if (registerAsRunning)
        theHeld.insert(name);
    return theRegisterResult;
}

unsigned char FakeDriver::relativeDevice(int index) const
{
    QMutexLocker lock(&theMutex);
    // An index outside the list, negative ones included, gives 0; with two devices that is index 2
    // and up.
    return index >= 0 && index < theDevices.size() ? theDevices.at(index) : 0;
}

bool FakeDriver::isConnected(unsigned char handle) const
{
    QMutexLocker lock(&theMutex);
    return theConnected.contains(handle);
}

QByteArray FakeDriver::apiVersion() const
{
    QMutexLocker lock(&theMutex);
    return theVersion;
}

} // namespace fakeapi

using fakeapi::FakeDriver;

extern "C" {

void HXApiOpen(void)
{
    FakeDriver::instance().recordLifecycle(QStringLiteral("HXApiOpen"));
}

void HXApiClose(void)
{
    FakeDriver::instance().recordLifecycle(QStringLiteral("HXApiClose"));
}

void HXApiGetApiVersion(char* buffer)
{
    const QByteArray version = FakeDriver::instance().apiVersion();
    // The extra byte copies the terminating null. No length is passed in, so the caller's buffer
    // must have room: the default version takes 9 characters plus 1.
    std::memcpy(buffer, version.constData(), size_t(version.size()) + 1);
}

// Cuts the value to fit and always terminates it on success: "abcdef" with length 4 gives "abc"
// and a null. With no such setting, or a length below 1, the buffer is not touched and the result
// is 0.
unsigned short HXApiGetSetting(unsigned char handle, const char* name, char* buffer, int length)
{
    QString value;
    if (!FakeDriver::instance().getSetting(handle, QString::fromUtf8(name), value) || length < 1)
        return 0;
    const QByteArray text = value.toLatin1().left(length - 1);
    std::memcpy(buffer, text.constData(), size_t(text.size()));
    buffer[text.size()] = '\0';
    return 1;
}

unsigned short HXApiGetSettingAsInt(unsigned char handle, const char* name, int* value)
{
    QString text;
    const bool found = FakeDriver::instance().getSetting(handle, QString::fromUtf8(name), text);
    *value = found ? text.toInt() : 0;
    // Success means that the setting exists, not that it is a number: the text "abc" yields 0 with
    // result 1.
    return found ? 1 : 0;
}

unsigned short HXApiSetSetting(unsigned char id, const char* name, const char* value, unsigned short)
{
    FakeDriver::instance().recordSettingWrite(id, QString::fromUtf8(name), QString::fromUtf8(value));
    return 1;
}

unsigned short HXApiSetSettingFromInt(unsigned char id, const char* name, int value, unsigned short)
{
    FakeDriver::instance().recordSettingWrite(id, QString::fromUtf8(name), QString::number(value));
    return 1;
}

unsigned char HXApiGetRelativeDevice(int index)
{
    return FakeDriver::instance().relativeDevice(index);
}

unsigned short HXApiIsDeviceConnected(unsigned char handle, unsigned short* connected)
{
    *connected = FakeDriver::instance().isConnected(handle) ? 1 : 0;
    return 1;
}

unsigned short HXApiMousePortInterfaceEnable(unsigned char handle, unsigned short state)
{
    // The call is logged before the result is looked up, so refused calls show up in
    // mousePortCalls() too.
    FakeDriver::instance().recordMousePort(handle, state);
    return FakeDriver::instance().mousePortResult() ? 1 : 0;
}

unsigned short HXApiRegisterEvent(unsigned char handle, unsigned long context, unsigned long types,
                                  HXApiCallback callback)
{
    // The types are logged in hexadecimal without a prefix, so a mask of 20 reads
    // "HXApiRegisterEvent 14".
    FakeDriver::instance().recordLifecycle(QStringLiteral("HXApiRegisterEvent %1").arg(types, 0, 16));
    FakeDriver::instance().addRegistration({handle, context, types, callback});
    return 1;
}

unsigned short HXApiUnregisterEvent(HXApiCallback callback)
{
    FakeDriver::instance().recordLifecycle(QStringLiteral("HXApiUnregisterEvent"));
    FakeDriver::instance().removeRegistrations(callback);
    return 1;
}

unsigned short HXApiRegisterProgram(const char* program, unsigned short registerAsRunning, unsigned short failIfRunning,
                                    unsigned short)
{
    return FakeDriver::instance().registerProgram(QString::fromUtf8(program), registerAsRunning != 0, failIfRunning != 0)
        ? 1
        : 0;
}

unsigned short HXApiPostPointerEvent(const _PointerEvent* record)
{
    // Does not return while a test holds posting, which stalls the calling thread as a slow driver
    // would.
    FakeDriver::instance().recordPosted(*record);
    return 1;
}

unsigned short HXApiGetMaxZ(unsigned char handle, int* maxZ)
{
    return FakeDriver::instance().maxZ(handle, maxZ) ? 1 : 0;
}

} // extern "C"

// The Qt-text forms, as the library's: the value whole, the empty text when there is none.
QString HXApiGetSetting(unsigned char handle, const QString& name)
{
    QString value;
    return FakeDriver::instance().getSetting(handle, name, value) ? value : QString();
}

unsigned short HXApiSetSetting(unsigned char id, const QString& name, const QString& value, unsigned short)
{
    FakeDriver::instance().setSetting(id, name, value);
    return 1;
}
