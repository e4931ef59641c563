#pragma once

// A driver of the test's making behind the HXApi… functions that the TUIO and gestures apps call: a test
// program that compiles fakevornapi.cpp gets these definitions instead of libvornapi's. Settings
// are texts per device (0 the global scope, names in lower case as the daemon keeps them), and
// every call that changes something in the driver is recorded.

#include "vornapi.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QSet>
#include <QString>
#include <QWaitCondition>

#include <functional>

namespace fakeapi {

struct Registration
{
    unsigned char handle;
    unsigned long context;
    unsigned long types;
    HXApiCallback callback;
};

class FakeDriver
{
public:
    static FakeDriver& instance();

    // Everything back to a driver with no devices, no settings and the current version.
    void reset();

    void setSetting(unsigned char device, const QString& name, const QString& value);
    void removeSetting(unsigned char device, const QString& name);
    QString setting(unsigned char device, const QString& name) const;
    // The settings the library's callers wrote, in order: (device, name = value).
    QList<QPair<unsigned char, QString>> settingWrites() const;
    void recordSettingWrite(unsigned char device, const QString& name, const QString& value);
    // Runs on the writing thread before each write of a caller takes effect (null: none), so
    // that a test can hold a write up and see which thread makes it.
    void setWriteHook(std::function<void(unsigned char device, const QString& name)> hook);
    void setDevices(const QList<unsigned char>& handles, const QSet<unsigned char>& connected);
    void setApiVersion(const QByteArray& version);
    void setRegisterProgramResult(bool accepted);
    // The names some client holds: a registration with fail-if-running is refused for them, one
    // with register-as-running adds its name.
    void setHeldPrograms(const QSet<QString>& names);
    void setMousePortResult(bool accepted);
    // What HXApiGetMaxZ reports for the device; without a value it fails.
    void setMaxZ(unsigned char device, int maxZ);

    // Hands the record to every registered callback whose types match, on the calling thread (the
    // library's event thread does that in the real library).
    void deliver(const _PointerEvent& record);
    void deliverConfiguration(int subKind);

    // The states HXApiMousePortInterfaceEnable was called with, per handle, in order.
    QList<QPair<unsigned char, unsigned short>> mousePortCalls() const;
    void clearMousePortCalls();
    QList<Registration> registrations() const;
    // The calls that open, close, register and unregister, by name ("HXApiOpen", …).
    QStringList lifecycleCalls() const;
    QStringList registeredPrograms() const;
    // The records posted to the driver, in order.
    QList<_PointerEvent> postedRecords() const;
    // While held, a posting waits in the call (a driver link that is behind); released, the
    // waiting one goes through.
    void holdPosting(bool hold);
    // A posting waits in the call now.
    bool isPostingWaiting() const;

    // The library's side of the functions.
    bool getSetting(unsigned char device, const QString& name, QString& value) const;
    void recordMousePort(unsigned char handle, unsigned short state);
    void recordLifecycle(const QString& call);
    void addRegistration(const Registration& registration);
    void removeRegistrations(HXApiCallback callback);
    bool registerProgram(const QString& name, bool registerAsRunning = false, bool failIfRunning = false);
    bool mousePortResult() const;
    // Waits while posting is held, then records the record.
    void recordPosted(const _PointerEvent& record);
    unsigned char relativeDevice(int index) const;
    bool isConnected(unsigned char handle) const;
    QByteArray apiVersion() const;
    bool maxZ(unsigned char device, int* value) const;

private:
    mutable QMutex theMutex;
    QMap<QPair<int, QString>, QString> theSettings;
    QList<unsigned char> theDevices;
    QSet<unsigned char> theConnected;
    QByteArray theVersion = "06.00.465";
    bool theRegisterResult = true;
    QSet<QString> theHeld;
    bool theMousePortResult = true;
    QList<_PointerEvent> thePosted;
    bool thePostingHeld = false;
    bool thePostingWaiting = false;
    QWaitCondition thePostingReleased;
    QList<QPair<unsigned char, QString>> theWrites;
    std::function<void(unsigned char, const QString&)> theWriteHook;
    QList<QPair<unsigned char, unsigned short>> theMousePort;
    QList<Registration> theRegistrations;
    QStringList theLifecycle;
    QStringList thePrograms;
    QMap<unsigned char, int> theMaxZ;
};

} // namespace fakeapi
