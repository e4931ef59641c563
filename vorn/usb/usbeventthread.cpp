// The libusb event thread: event handling in rounds of EventTimeoutMs(), with an enumeration
// pass at start, every usb.enum_time_secs seconds and on request.

#include "vorn/usb/usbbackend.h"
#include "vorn/usb/vorn_libusb.h"

#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/tsanannotations.h"

#include <QDateTime>

#include <exception>

void VORN_libusb::EventThread::run()
{
    UsbBackend& usb = VORN_libusb::Backend();
    // Handles are closed only with this mutex held, so a legacy macro never finds its handle
    // closed under it; the first pass takes it too.
    theLibusbEventsMutex.lock();
    GuardedPass(false);
    theLibusbEventsMutex.unlock();
    QDateTime lastPass = QDateTime::currentDateTime();

    while (!theTerminated) {
        const int roundMs = EventTimeoutMs();
        timeval timeout{roundMs / 1000, (roundMs % 1000) * 1000};
        if (usb.handleEventsTimeout(&timeout) < 0)
            QThread::msleep(ulong(roundMs));

        const QDateTime now = QDateTime::currentDateTime();
        const qint64 seconds = lastPass.secsTo(now);
        bool due = seconds >= gUSBEnumTimeSecs || seconds < 0;
        bool requested = false;
        if (!due && theTriggerEnumerateInSecs > 0)
            due = requested = --theTriggerEnumerateInSecs == 0;
        if (!due || theTerminated)
            continue;
        // Busy with a legacy macro: the next round tries again, a request included.
        if (!theLibusbEventsMutex.tryLock()) {
            if (requested)
                theTriggerEnumerateInSecs = 1;
            continue;
        }
        GuardedPass(true);
        lastPass = QDateTime::currentDateTime();
        theLibusbEventsMutex.unlock();
    }
    EVK_HAPPENS_BEFORE(this);
}

// A failed pass must not end the thread: USB input would stop for the rest of the run.
void VORN_libusb::EventThread::GuardedPass(bool housekeep)
{
    try {
        if (housekeep)
            HousekeepHandles();
        transport->OnEnumerateConnected();
    } catch (const EVKError& error) {
        EVKLog(EVKLog::Err) << "Handling exception in VORN_libusb::EventThread::run(): " << QString(error)
                            << "; the next pass tries again";
    } catch (const std::exception& error) {
        EVKLog(EVKLog::Err) << "Handling exception in VORN_libusb::EventThread::run(): " << error.what()
                            << "; the next pass tries again";
    } catch (...) {
        EVKLog(EVKLog::Err) << "Handling exception in VORN_libusb::EventThread::run(); the next pass tries again";
    }
}
