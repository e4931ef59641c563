// The handle registry of the USB transport: a handle is closed only once no reader and no pass
// holds it, by the housekeeping that runs before each pass.

#include "vorn/usb/usbbackend.h"
#include "vorn/usb/vorn_libusb.h"

#include "evk/evkcommon/evklog.h"

#include <QMutexLocker>

#include <algorithm>

namespace {
QString HandleText(const libusb_device_handle* handle)
{
    return QString::number(reinterpret_cast<quintptr>(handle), 16);
}
}

void VORN_libusb::ReferenceHandle(libusb_device_handle* handle, int line)
{
    QMutexLocker lock(&theHandlesMutex);
    EVKLog(EVKLog::Dbg) << "VORN_libusb::ReferenceHandle:  0x" << HandleText(handle) << " @ " << line;
    ++referenced[handle];
    for (const auto& [held, count] : referenced)
        EVKLog(EVKLog::Dbg) << "VORN_libusb::ReferenceHandle referenced 0X" << HandleText(held) << " # " << count;
}

void VORN_libusb::DereferenceHandle(libusb_device_handle* handle, int line, bool force)
{
    QMutexLocker lock(&theHandlesMutex);
    EVKLog(EVKLog::Dbg) << "VORN_libusb::DereferenceHandle:  0x" << HandleText(handle) << " @ " << line;
    const auto found = referenced.find(handle);
    if (found == referenced.end()) {
        // Nobody holds it: it is closed already or about to be. Nothing to do but say so.
        EVKLog(EVKLog::Err) << "VORN_libusb::DereferenceHandle: 0x" << HandleText(handle) << " is not referenced @ " << line;
        return;
    }
    if (--found->second <= 0 || force) {
        referenced.erase(found);
        if (std::find(dereferenced.begin(), dereferenced.end(), handle) == dereferenced.end())
            dereferenced.push_back(handle);
    }
    for (const auto& [held, count] : referenced)
        EVKLog(EVKLog::Dbg) << "VORN_libusb::DereferenceHandle referenced 0X" << HandleText(held) << " # " << count;
    for (libusb_device_handle* waiting : dereferenced)
        EVKLog(EVKLog::Dbg) << "VORN_libusb::DereferenceHandle dereferenced 0X" << HandleText(waiting);
}

void VORN_libusb::HousekeepHandles()
{
    std::vector<libusb_device_handle*> closing;
    {
        QMutexLocker lock(&theHandlesMutex);
        EVKLog(EVKLog::Dbg) << "VORN_libusb::HousekeepHandles";
        closing.swap(dereferenced);
    }
    for (libusb_device_handle* handle : closing)
        Backend().close(handle);
}

bool VORN_libusb::ValidateHandle(libusb_device_handle* handle)
{
    QMutexLocker lock(&theHandlesMutex);
    return handle && referenced.count(handle) > 0;
}
