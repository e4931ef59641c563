// The primary thread's side of the readers: a pass's new readers are reported to the output
// and started, and a finished reader reports its device lost and leaves its location free for
// the next pass.

#include "vorn/usb/usbreader.h"
#include "vorn/usb/vorn_libusb.h"

#include "evk/evkcommon/evkfileutils.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/tsanannotations.h"

#include <QMutexLocker>

#include <algorithm>

void VORN_libusb::OnNewReaders(const RDRLIST& readers)
{
    // The hand-over emits under this lock and keeps it until it waits: taking it here orders the
    // readers and the event's copy of their list before what this thread reads of them.
    { QMutexLocker lock(&theNewReadersMutex); }
    if (theTerminated) {
        DiscardReaders(readers);
    } else {
        QMutexLocker lock(&theMutex);
        for (VORN_libusb_Reader* reader : readers) {
            const auto sharing = std::count_if(openLocations.begin(), openLocations.end(),
                                               [reader](const auto& entry) { return entry.second.first == reader->bindPrefix; });
            reader->connectionId = Output().DeviceArrived({reader->bindKey, reader->location, sharing < 2,
                                                           reader->controllerId, reader->vid, reader->pid,
                                                           reader->manufacturer, reader->handle});
            reader->Start();
            EVKSleep(ReaderStartPauseMs());
            // A reader whose device closed at once has nothing more to configure.
            if (!ValidateHandle(reader->handle))
                continue;
            int maxZ = 0;
            for (const HIDParser2::hidmetrics& report :
                 Output().Descriptors().GetHIDParser(reader->bindKey, reader->interfaceNumber).metrics)
                maxZ = std::max(maxZ, int(report.maxZ));
            Output().DeviceReady(reader->bindKey, maxZ);
            ConfigureStartedReader(*reader);
            DoUSBMacro(reader->handle, reader->controllerId, QStringLiteral("after_start_interrupts"));
        }
    }
    QMutexLocker lock(&theNewReadersMutex);
    theHandOffPending = false;
    theNewReadersWait.wakeAll();
}

void VORN_libusb::ConfigureStartedReader(VORN_libusb_Reader& reader)
{
    HidDescriptorStore& descriptors = Output().Descriptors();
    HIDParser2 parser = descriptors.GetHIDParser(reader.bindKey, reader.interfaceNumber);
    RequestMaxContacts(reader.handle, parser, reader.interfaceNumber, reader.disableGetMaxContacts);
    const int modeReport = parser.ReportForDeviceMode();
    if (modeReport == 0 || reader.disableSetDeviceMode || !parser.metrics.contains(modeReport))
        return;
    HIDParser2::hidmetrics& metrics = parser.metrics[modeReport];
    if (metrics.deviceSettingsLength < 3) {
        // The store hands out copies: the corrected layout goes back into it.
        DeviceModeReport(metrics);
        const HidDescriptorStore::Map store = descriptors.GetHidReportDescriptors();
        const auto entry = store.find({reader.bindKey, reader.interfaceNumber});
        if (entry != store.end())
            descriptors.SetHIDReportDescriptor(reader.bindKey, reader.interfaceNumber, entry->second.second, parser);
    }
    SendDeviceMode(reader.handle, reader.interfaceNumber, metrics);
}

void VORN_libusb::OnReadFinished()
{
    auto* reader = qobject_cast<VORN_libusb_Reader*>(sender());
    if (!reader)
        return;
    EVK_HAPPENS_AFTER(reader);
    QMutexLocker lock(&theMutex);
    liveReaders.erase(reader);
    // The device's other readers may still run: its location and connection wait for them.
    const bool last = std::none_of(liveReaders.begin(), liveReaders.end(),
                                   [reader](const VORN_libusb_Reader* other) { return other->location == reader->location; });
    if (last) {
        Output().DeviceLost(reader->bindKey);
        openLocations.erase(reader->location);
    }
    reader->deleteLater();
}

void VORN_libusb::DiscardReaders(const RDRLIST& readers)
{
    QMutexLocker lock(&theMutex);
    for (VORN_libusb_Reader* reader : readers) {
        liveReaders.erase(reader);
        openLocations.erase(reader->location);
        if (ValidateHandle(reader->handle))
            DereferenceHandle(reader->handle, __LINE__, false);
        reader->deleteLater();
    }
}
