#pragma once

// The one controller exchange a process runs at a time: its lock, the listening period during
// which the device's raw-data records are collected and its touches leave the pointer alone,
// and the waits for the controller's answer bytes. The collectors run on the library's event
// thread and take every byte of each record.

#include "api/include/vornapiinternal.h"

#include <QByteArray>
#include <QRecursiveMutex>
#include <QString>

class EepromExchange
{
public:
    // Held by every EEPROM and TRS entry point for its whole call: another thread's call waits,
    // the same thread's nested calls pass.
    static QRecursiveMutex& Lock();

    // The standard collector's answer bytes since the listening period began.
    static QByteArray Response();
    // Longer answers than expected count as answers while set (ar1xxx-usb reads).
    static void AllowLongResponse(bool allow);

    // The Zytronic collector: every byte of the device's raw-data records into a 4096-byte
    // buffer; its waiter wakes once the context's number of bytes is there.
    static void ResetZytronic();
    // False when the count was not reached within timeoutMs of silence.
    static bool WaitForZytronic(unsigned int count, unsigned int timeoutMs);
    // The bytes received since the reset, from..from + count at most.
    static QByteArray ZytronicBytes(int from, int count);
    static void CollectZytronic(unsigned long context, _PointerEvent* record);

    // Sends a macro; false with "HXApiSendLegacyMacroSynchronous returned false" on failure.
    static bool SendCommand(unsigned char handle, const QString& macro, QByteArray& response);
    static bool SendCommand(unsigned char handle, const QString& macro);

    // "[USB ep=1]" and the bytes in "%2.2X " form, then "[END]": an interrupt-OUT transfer.
    static QString EndpointMacro(const QByteArray& bytes);

private:
    friend class EepromListening;
    static bool Listen(unsigned char handle, bool collect);
    static void EndListen(unsigned char handle);
    static void CollectStandard(unsigned long context, _PointerEvent* record);
};

// A listening period: from construction (the mouse-port interface off for this client and, with
// collect, the standard collector registered for the device) until end() or destruction.
class EepromListening
{
public:
    EepromListening(unsigned char handle, bool collect);
    ~EepromListening();

    EepromListening(const EepromListening&) = delete;
    EepromListening& operator=(const EepromListening&) = delete;

    // False when the period could not begin (the last error says why).
    bool ok() const { return theActive; }
    void end();
    // Ends the period and begins another, whose answer starts empty.
    bool restart();

private:
    const unsigned char theHandle;
    const bool theCollect;
    bool theActive = false;
};

// Sets the last error text and returns false.
bool EepromFail(const QString& message);
// The byte as two upper-case hexadecimal digits ("%2.2X").
QString EepromHex(unsigned int byte);
