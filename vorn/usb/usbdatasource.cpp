#include "vorn/usb/usbdatasource.h"

#include "evk/evkcommon/evklog.h"

namespace {
enum : int { kTrc = 0x10 };
}

USBDataSource::USBDataSource()
{
    EVKLog(kTrc) << "USBDataSource::USBDataSource()";
}

USBDataSource::~USBDataSource() = default;

void USBDataSource::Terminate()
{
    EVKLog(kTrc) << "USBDataSource::Terminate()";
    theTerminated = true;
}
