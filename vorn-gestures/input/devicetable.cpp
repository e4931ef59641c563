#include "vorn-gestures/input/devicetable.h"

#include "platform/displaylist.h"
#include "vorn-gestures/input/hxdevice.h"
#include "vorn-gestures/input/hxsubdevice.h"
#include "vorn-gestures/input/monitorsetup.h"
#include "vorn-gestures/input/touchsources.h"
#include "vorn-gestures/input/vornlink.h"
#include "appkit/driver/driverhelpers.h"
#include "vorn-gestures/shell/shelldesktop.h"
#include "vornapi.h"

#include <QHash>
#include <QMutex>
#include <QThread>
#include <QtDebug>

namespace {
// Never destroyed: the devices are deleted at the app's end (deleteDevicesHere), and a process
// ended without it (Qt's exit() when its X connection breaks) keeps them for the receiving thread,
// which still runs.
QMap<unsigned char, HXDevice*>& table()
{
    static QMap<unsigned char, HXDevice*>* const devices = new QMap<unsigned char, HXDevice*>;
    return *devices;
}

struct TouchSourceDevices
{
    QMutex mutex;
    QHash<int, unsigned char> handles;
};

TouchSourceDevices& touchSourceDevices()
{
    static TouchSourceDevices state;
    return state;
}

// The devices live in the receiving thread while it runs.
void adopt(HXDevice* device)
{
    QThread* receiving = vornReceivingThread();
    if (receiving->isRunning() && device->thread() != receiving)
        device->moveToThread(receiving);
}

void setPhysicalSize(double physicalSize[2], const DisplayInfo& display)
{
    physicalSize[0] = display.physicalSize.width();
    physicalSize[1] = display.physicalSize.height();
}

void deleteDevicesHere()
{
    QMutexLocker lock(&vornLinkMutex());
    qDeleteAll(table());
    table().clear();
}
}

void routeDigitiserEvent(const _PointerEvent& record)
{
    HXDevice* device = table().value(record.hDevice);
    if (!device) {
        qWarning() << "Ignoring event for uninitialized device:" << record.hDevice;
        return;
    }
    if (record.calibrating != 0 || record.type != _EventTypeDigitiserEvent)
        return;
    device->subdeviceForEvent(record)->routeEvent(record, record.stylus);
}

void updateDeviceInformation()
{
    if (!HXIsConnectedToVORN())
        return;
    QMutexLocker lock(&vornLinkMutex());
    for (int index = 0;; ++index) {
        const unsigned char handle = HXApiGetRelativeDevice(index);
        if (handle == 0)
            break;
        HXDevice* device = table().value(handle);
        if (!device) {
            device = new HXDevice(handle);
            adopt(device);
        }
        device->refresh();
        table().insert(handle, device);
    }
}

int deviceCount()
{
    QMutexLocker lock(&vornLinkMutex());
    return table().size();
}

int connectedDeviceCount()
{
    QMutexLocker lock(&vornLinkMutex());
    int connected = 0;
    for (const HXDevice* device : qAsConst(table()))
        connected += device->isConnected() ? 1 : 0;
    return connected;
}

bool anyDeviceSupportsPressure()
{
    QMutexLocker lock(&vornLinkMutex());
    for (const HXDevice* device : qAsConst(table())) {
        if (device->isPressureCapable())
            return true;
    }
    return false;
}

void setDeviceMaxPressure(unsigned char handle, int value)
{
    QMutexLocker lock(&vornLinkMutex());
    HXDevice* device = table().value(handle);
    if (!device) {
        qWarning("Warning: tried to set max pressure on nonexistent device");
        return;
    }
    vornSetSettingAsInt(handle, "maxpressure", value);
    device->setMaxPressure(value);
}

QMap<QString, unsigned char> deviceNameMap()
{
    QMutexLocker lock(&vornLinkMutex());
    QMap<QString, unsigned char> names;
    for (const HXDevice* device : qAsConst(table())) {
        if (!device->isPressureCapable())
            continue;
        QString name;
        if (!vornGetSetting(device->handle(), "device_name", name) || name.isEmpty())
            name = QStringLiteral("Unknown device");
        QString key = name;
        for (int number = 2; names.contains(key); ++number)
            key = QStringLiteral("%1 (%2)").arg(name).arg(number);
        names.insert(key, device->handle());
    }
    return names;
}

bool devicesNeedDisplayUpdate()
{
    QMutexLocker lock(&vornLinkMutex());
    for (const HXDevice* device : qAsConst(table())) {
        if (deviceMonitorIndex(device->handle(), false) != device->monitorIndex())
            return true;
        if (device->isConnected() && (device->screenRect().isNull() || device->screenIndex() < 0))
            return true;
    }
    return false;
}

void handleDeviceCalibrationSignal(unsigned char handle)
{
    QMutexLocker lock(&vornLinkMutex());
    HXDevice* device = table().value(handle);
    if (!device) {
        qWarning("Ignoring calibration signal for uninitialized device");
        return;
    }
    for (HXSubdevice* subdevice : device->subdevices())
        subdevice->cancelForCalibration();
}

void releaseAllStyluses()
{
    QMutexLocker lock(&vornLinkMutex());
    for (const HXDevice* device : qAsConst(table())) {
        for (HXSubdevice* subdevice : device->subdevices()) {
            if (subdevice->isTablet())
                subdevice->releaseStylus();
        }
    }
}

void releaseAllTouches()
{
    QMutexLocker lock(&vornLinkMutex());
    for (const HXDevice* device : qAsConst(table())) {
        for (HXSubdevice* subdevice : device->subdevices()) {
            if (!subdevice->isTablet())
                releaseTouchSource(subdevice->touchSourceIndex());
        }
    }
}

unsigned char deviceHandleForTouchSource(int touchSourceIndex, bool warn)
{
    TouchSourceDevices& state = touchSourceDevices();
    QMutexLocker lock(&state.mutex);
    const auto found = state.handles.constFind(touchSourceIndex);
    if (found != state.handles.cend())
        return *found;
    if (warn)
        qWarning("Warning: tried to get VORN device handle for a non-existent touch source ID");
    return 0;
}

void noteTouchSourceDevice(int touchSourceIndex, unsigned char handle)
{
    TouchSourceDevices& state = touchSourceDevices();
    QMutexLocker lock(&state.mutex);
    state.handles.insert(touchSourceIndex, handle);
}

void forgetTouchSourceDevice(int touchSourceIndex)
{
    TouchSourceDevices& state = touchSourceDevices();
    QMutexLocker lock(&state.mutex);
    state.handles.remove(touchSourceIndex);
}

void displayPropertiesForMonitor(QRect& rect, int& screenIndex, double physicalSize[2], int monitorIndex)
{
    if (monitorIndex < 0) {
        qWarning() << "Warning: tried to get display properties of display with invalid index:" << monitorIndex;
        monitorIndex = 0;
    }
    const QList<DisplayInfo> screens = DisplayList::instance().displays();
    rect = parseMonitorSetupMetrics(monitorIndex);
    if (!rect.isNull()) {
        screenIndex = 0;
        for (int i = 0; i < screens.size(); ++i) {
            if (screens.at(i).geometry == rect) {
                screenIndex = i;
                if (!screens.isEmpty())
                    setPhysicalSize(physicalSize, screens.at(screenIndex));
                return;
            }
        }
        qWarning("Warning: couldn't determine the display's physical size. Gestures may not work as expected!");
        if (!screens.isEmpty())
            setPhysicalSize(physicalSize, screens.first());
        return;
    }
    const DisplayBounds display = ShellDesktop::instance().displayBoundsAndPhysicalSize(monitorIndex);
    if (!display.bounds.isNull()) {
        qDebug("Note: matched screen using the display list's order");
        rect = display.bounds;
        physicalSize[0] = display.physicalSize.width();
        physicalSize[1] = display.physicalSize.height();
        screenIndex = monitorIndex;
        return;
    }
    if (monitorIndex < screens.size()) {
        qDebug("Note: couldn't match screen by geometry, so using display index instead");
        rect = screens.at(monitorIndex).geometry;
        setPhysicalSize(physicalSize, screens.at(monitorIndex));
        screenIndex = monitorIndex;
        return;
    }
    if (screens.isEmpty()) {
        qWarning("Error: Qt reports that are no valid screens connected to this system?!");
        physicalSize[0] = physicalSize[1] = -1;
        return;
    }
    qDebug("Note: couldn't match screen by geometry or index, so using the geometry and physical size of the first "
           "screen instead");
    rect = screens.first().geometry;
    setPhysicalSize(physicalSize, screens.first());
    screenIndex = 0;
}

void deleteAllDevices()
{
    QThread* receiving = vornReceivingThread();
    // The devices, their subdevices and timers are deleted in their own thread.
    if (receiving->isRunning() && QThread::currentThread() != receiving)
        QMetaObject::invokeMethod(vornReceivingWorker(), &deleteDevicesHere, Qt::BlockingQueuedConnection);
    else
        deleteDevicesHere();
}
