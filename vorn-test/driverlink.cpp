/*
 * Connects the tool to the driver's client API in two stages. Opening registers for configuration
 * records alone; the record that reports a connection then registers the program and a second
 * callback, from the main thread. That callback passes records on to drawing, or ends the
 * application. The functions share one state object, part of it guarded by its mutex and part kept
 * to the main thread, and closing undoes the registrations before it clears the state.
 */
#include "vorn-test/driverlink.h"

#include "vorn-test/driverstate.h"
#include "vorn-test/qtpaintwidget.h"
#include "vorn-test/testutilities.h"

#include "platform/displaylist.h"
#include "appkit/driver/driverhelpers.h"
#include "vornapi.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>

namespace vorntest {

namespace {

// The kinds vornCallback has a branch for: a branch for another kind needs its bit here as well.
constexpr unsigned long kRecordMask = _EventTypeDigitiserEvent | _EventTypeGesture | _EventTypeUnload;

void updateCachedSettings()
{
    // The tool caches no setting.
}

void onVORNConnection()
{
    DriverState& state = driverState();
    // vornDeinitialize clears the flag, so a later open takes this first branch again.
    if (!state.registeredWithDriver) {
        state.registeredWithDriver = true;
        // A second instance registers and runs as well.
        HXApiRegisterProgram(registrationName("vorn-test").toLatin1().constData(), 1, 0, 0);
        HXApiRegisterEvent(0, 0, kRecordMask, &vornCallback);
    } else {
        // A new connection (the daemon restarted): the driver keeps the name and the mouse-port
        // switch per connection, so both are given again; the library registers the callbacks.
        HXApiRegisterProgram(registrationName("vorn-test").toLatin1().constData(), 1, 0, 0);
        if (!state.mousePortEnabled)
            vornSetMousePortForEveryDevice(false);
    }
    // The pointer is null once the widget is destroyed, and the call is then skipped. The direct
    // call runs the slot before this function returns, after the registration above.
    if (state.appWidget)
        QMetaObject::invokeMethod(state.appWidget.data(), "onVORNConnected", Qt::DirectConnection);
}

} // namespace

DriverState& driverState()
{
    // Built at the first call; the language makes that safe when two threads come first together.
    static DriverState state;
    return state;
}

void vornConfigurationCallback(unsigned long, _PointerEvent* record)
{
    if (record->type != _EventTypeConfiguration)
        return;
    switch (record->_pe._configEvent.subKind) {
    case _ConfigSettingsChanged:
        executeInMainThread(&updateCachedSettings);
        break;
    case _ConfigDriverConnected:
        qDebug() << "Connected to the VORN";
        executeInMainThread(&onVORNConnection);
        break;
    default:
        break;
    }
}

void vornCallback(unsigned long, _PointerEvent* record)
{
    DriverState& state = driverState();
    // Held for the whole dispatch, so vornSetRenderVORNEvents waits until a record in progress is
    // finished.
    QMutexLocker lock(&state.mutex);
    if (record->type == _EventTypeDigitiserEvent && state.renderVORNEvents) {
        renderDigitiserEvent(*record);
    } else if (record->type == _EventTypeGesture && state.renderVORNEvents) {
        if (state.paintWidget)
            state.paintWidget->receiveGesture(record->_pe._gestureEvent, record->hDevice);
    } else if (record->type == _EventTypeUnload) {
        // This branch does not look at renderVORNEvents: the unload ends the program even while
        // drawing is off.
        executeInMainThread([] { QCoreApplication::quit(); });
    }
}

void vornInitialize(QWidget* appWidget, QtPaintWidget* paintWidget)
{
    DriverState& state = driverState();
    {
        QMutexLocker lock(&state.mutex);
        state.paintWidget = paintWidget;
    }
    state.appWidget = appWidget;
    // Registered before the open, so the callback is in place when the connection is reported.
    HXApiRegisterEvent(0, 0, _EventTypeConfiguration, &vornConfigurationCallback);
    HXApiOpen();
}

void vornDeinitialize()
{
    DriverState& state = driverState();
    // Comes first because the switch needs the client API still open.
    if (!state.mousePortEnabled) {
        vornSetMousePortForEveryDevice(true);
        state.mousePortEnabled = true;
    }
    if (state.registeredWithDriver) {
        state.registeredWithDriver = false;
        HXApiUnregisterEvent(&vornCallback);
    }
    HXApiUnregisterEvent(&vornConfigurationCallback);
    qDebug() << "Closing connection to VORN";
    // The mutex is taken only after this call: a callback waiting for it could not finish while
    // the close waits for the event thread to stop.
    HXApiClose();

    // The library's event thread has stopped: nothing reads the state any more.
    QMutexLocker lock(&state.mutex);
    state.paintWidget = nullptr;
    state.appWidget = nullptr;
    state.stylusDataByDevice.clear();
    state.renderVORNEvents = true;
}

void vornSetRenderVORNEvents(bool render)
{
    DriverState& state = driverState();
    QMutexLocker lock(&state.mutex);
    // Cleared under the same lock as the removal below, so no record can draw a contact in
    // between.
    state.renderVORNEvents = render;
    if (!render)
        removeAllRenderedStyluses();
}

void vornSetMousePortEnabled(bool enabled)
{
    vornSetMousePortForEveryDevice(enabled);
    // onVORNConnection repeats this value after a reconnect, and vornDeinitialize reads it to
    // decide whether to switch back.
    driverState().mousePortEnabled = enabled;
}

QRect vornGetDeviceScreenGeometry(unsigned char device)
{
    int monitor = 0;
    if (!HXApiGetSettingAsInt(device, "monitor_number", &monitor))
        monitor = 0;
    const QList<DisplayInfo> screens = DisplayList::instance().displays();
    if (screens.isEmpty())
        return QRect();
    // With two screens, 2 gives screens.at(1), while 3 becomes 1 and gives screens.at(0).
    if (monitor > screens.size())
        monitor = 1;
    if (monitor >= 1)
        return screens.at(monitor - 1).geometry;
    // Below 1: the primary screen, never a read before the start of the list.
    for (const DisplayInfo& screen : screens) {
        if (screen.primary)
            return screen.geometry;
    }
    // Reached when no screen is marked primary; the list is not empty here.
    return screens.first().geometry;
}

QString registrationName(const char* name)
{
    return HXPerUserProgramName(name);
}

} // namespace vorntest
