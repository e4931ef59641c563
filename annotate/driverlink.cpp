/*
 * Links the tool to the driver and carries the driver's notices over to the main thread.
 * vornInitialize registers the configuration callback and opens the connection; the callback sorts
 * the records and posts the matching handler. The first connection claims the program name, loads
 * the two switches, registers for input records and starts the ApplicationManager, while later
 * ones renew what the driver keeps per connection. vornDeinitialize gives the mouse port back and
 * unregisters before closing the link.
 */
#include "annotate/driverlink.h"

#include "annotate/annotateprefs.h"
#include "annotate/applicationmanager.h"
#include "annotate/devicequeries.h"
#include "annotate/stylusarbitration.h"
#include "annotate/windowhelpers.h"

#include "appkit/driver/driverhelpers.h"
#include "vornapi.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>

#include <atomic>
#include <cstdio>

namespace vornannotate {

namespace {

constexpr unsigned long kRecordMask = _EventTypeDigitiserEvent | _EventTypeGesture | _EventTypeUnload;
const QString kAnnotateEnabled = QStringLiteral("annotate_enabled");
const QString kMouseEnabled = QStringLiteral("annotate_mouse_enabled");

// Read by the event thread while the main thread writes them.
std::atomic<bool> annotateActive{true};
std::atomic<bool> mouseEnabled{true};
// Remembers what the driver was last told about the mouse port, so that shutdown knows whether to
// turn it back on and a reconnect whether to turn it off again.
bool mousePortEnabled = true;
// Tells a first connection from a reconnect in onVORNConnection, and whether shutdown has the
// record callback to unregister.
bool registeredWithDriver = false;

} // namespace

DriverLinkFlags driverLinkFlags()
{
    DriverLinkFlags flags;
    flags.vornAnnotateActive = annotateActive.load();
    flags.vornMouseEnabled = mouseEnabled.load();
    flags.mousePortEnabled = mousePortEnabled;
    flags.registeredWithDriver = registeredWithDriver;
    return flags;
}

bool vornAnnotateActive()
{
    return annotateActive.load();
}

bool vornMouseEnabled()
{
    return mouseEnabled.load();
}

QString registrationName()
{
    // The user id in the name makes the check for a running instance count per user: id 1000 gives
    // "vorn-annotate_1000".
    return QStringLiteral("vorn-annotate_%1").arg(getInteractiveUserID());
}

void outputHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    FILE* stream = (type == QtDebugMsg || type == QtInfoMsg) ? stdout : stderr;
    // The message is passed as an argument, not as the format, so percent signs in it are printed
    // as they are.
    std::fprintf(stream, "%s\n", message.toLocal8Bit().constData());
    std::fflush(stream);
}

void vornInitialize()
{
    // Registered before the link is opened, so that the connection notice, which starts everything
    // else, finds its receiver.
    HXApiRegisterEvent(0, 0, _EventTypeConfiguration, &vornConfigurationCallback);
    HXApiOpen();
}

void vornDeinitialize()
{
    // Done first, while the link is still open: after HXApiClose the driver could no longer be
    // told to turn the port back on.
    if (!mousePortEnabled) {
        vornSetMousePortForEveryDevice(true);
        mousePortEnabled = true;
    }
    if (registeredWithDriver) {
        registeredWithDriver = false;
        HXApiUnregisterEvent(&vornCallback);
    }
    HXApiUnregisterEvent(&vornConfigurationCallback);
    qDebug() << "Closing connection to VORN";
    HXApiClose();
}

void vornConfigurationCallback(unsigned long, _PointerEvent* record)
{
    if (record->type != _EventTypeConfiguration)
        return;
    // The sub-kind with the level behind it: a device status counts only as a plain notice.
    const quint32 value = quint32(record->_pe._configEvent.subKind) | (quint32(record->_pe._configEvent.level) << 16);
    // The level sits above the low 16 bits: level 1 makes the value 65536 higher than the same
    // sub-kind at level 0, so it no longer equals the plain constant.
    switch (value) {
    case _ConfigSettingsChanged:
    case _ConfigDeviceStatus:
        qDebug() << "VORN configuration changed";
        // The handlers work with windows and timers, which belong to the main thread, so the
        // callback just posts them.
        executeInMainThread(&onVORNConfigurationChange);
        break;
    case _ConfigDriverConnected:
        qDebug() << "Connected to the VORN";
        executeInMainThread(&onVORNConnection);
        break;
    case _ConfigUtilsUnload:
        qDebug() << "Received signal from VORN to shut down";
        // Quitting belongs to the main thread, whose loop is the one that ends.
        executeInMainThread([] { QCoreApplication::quit(); });
        break;
    default:
        break;
    }
}

void onVORNConnection()
{
    if (!registeredWithDriver) {
        registeredWithDriver = true;
        const QByteArray name = registrationName().toLatin1();
        if (!HXApiRegisterProgram(name.constData(), 1, 1, 1)) {
            qWarning() << "Already another VORN Annotate instance running. Quitting.";
            // Nothing of the driver was changed: the running instance keeps its settings.
            registeredWithDriver = false;
            QCoreApplication::quit();
            return;
        }
        // Connected on the first connection only; repeating this at each reconnect would run the
        // callback several times per timeout.
        QObject::connect(&pressTimer(), &QTimer::timeout, &pressTimerCallback);
        pressTimer().setSingleShot(true);
        annotateActive = prefGetSetting(kAnnotateEnabled, PrefTypeBool).toBool();
        mouseEnabled = prefGetSetting(kMouseEnabled, PrefTypeBool).toBool();
        // Called with the values just loaded for their other effects: the mouse port is switched
        // to match and the signals go out. Storing the same value again changes nothing.
        vornSetAnnotateActive(annotateActive);
        vornSetMouseEnabled(mouseEnabled);
        HXApiRegisterProgram(name.constData(), 1, 0, 0);
        // From here on vornCallback can run on the driver's thread, so the switches it depends on
        // are loaded beforehand.
        HXApiRegisterEvent(0, 0, kRecordMask, &vornCallback);
        ApplicationManager::get()->onVORNConnection();
    } else {
        // A new connection (the daemon restarted): the driver keeps the name and the mouse-port
        // switch per connection, so both are given again; the library registers the callbacks.
        HXApiRegisterProgram(registrationName().toLatin1().constData(), 1, 0, 0);
        if (!mousePortEnabled)
            vornSetMousePortForEveryDevice(false);
    }
    clearCaches();
    getDeviceInformation();
}

void onVORNConfigurationChange()
{
    clearCaches();
    getDeviceInformation();
    // Comes after getDeviceInformation has returned and released the stylus mutex, because
    // setupPaintWindows locks the same one.
    ApplicationManager::get()->onVORNConfigurationChange();
}

void vornSetAnnotateActive(bool active)
{
    annotateActive = active;
    // The port is the inverse of the switch: active true turns it off for every device, and the
    // flag below records that for shutdown and reconnects.
    vornSetMousePortForEveryDevice(!active);
    mousePortEnabled = !active;
    prefSetSetting(kAnnotateEnabled, active, PrefTypeBool);
    emit ApplicationManager::get()->touchesEnabledChanged(active);
}

void vornSetMouseEnabled(bool enabled)
{
    // Leaves the driver's mouse port alone, unlike vornSetAnnotateActive; the flag, the stored
    // setting and the signal are what change.
    mouseEnabled = enabled;
    prefSetSetting(kMouseEnabled, enabled, PrefTypeBool);
    emit ApplicationManager::get()->mouseEnabledChanged(enabled);
}

void getDeviceInformation()
{
    // Held over the whole loop because the subscript below adds an entry for a new device, which
    // must not happen while another thread reads the same data.
    QMutexLocker lock(&stylusProcessingMutex());
    for (unsigned char device : vornConnectedDevices()) {
        HXDeviceStylusData& data = stylusDataByDevice()[device];
        int maxZ = 0;
        // If the query fails, the entry keeps what it had: an earlier maxZ stays in force, and a
        // new device is not marked as known here.
        if (HXApiGetMaxZ(device, &maxZ)) {
            data.maxZ = maxZ;
            data.maxZKnown = true;
        }
    }
}

} // namespace vornannotate
