// The verbs of the USB transport itself: the system's USB devices, a prompt enumeration pass,
// and detaching or attaching the transport. They run on the primary thread.

#include "vorn/vornmessagedispatcher.h"

#include "vorn/usb/vorn_libusb.h"

#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evkparsedargs.h"

void VORNMessageDispatcher::UsbDevices(const EVKParsedArgs&)
{
    const std::vector<QString> devices = VORN_libusb::ConnectedUSBDevices();
    for (size_t i = 0; i < devices.size(); ++i)
        EVKArgs::MakeIndexedArg(SQLResult(), QStringLiteral("device"), unsigned(i), devices[i]);
}

void VORNMessageDispatcher::DeviceChange(const EVKParsedArgs&)
{
    EVKLog(EVKLog::Dbg) << "Processing device change message";
    VORN_libusb::TriggerEnumeration(0);
}

void VORNMessageDispatcher::UsbAttach(const EVKParsedArgs& args)
{
    VORN_libusb::USBAttach(args.NamedBool(QStringLiteral("attach"), false));
}
