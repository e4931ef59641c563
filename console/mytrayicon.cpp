/*
 * Carries driver records to the GUI thread and turns them into changes of the icon, the menu,
 * sounds and windows. The static callbacks post a copy of the record as a MyTrayEvent; event()
 * unpacks it and TrayCallback passes it on by type, with configuration records split again by
 * subKind. Beside this, a repeating timer refreshes the connection image, and a single-shot timer
 * runs the monitor binding and the touch-interface check shortly after configuration records. The
 * secondary flag cuts this path short at two points, in TrayCallback and in onConfiguration.
 */
#include "console/mytrayicon.h"

#include "console/agentlauncher.h"
#include "console/agentsettings.h"
#include "console/displaymetrics.h"
#include "console/interactivetouchwidget.h"
#include "console/monitorbinding.h"
#include "console/mytrayevent.h"
#include "console/notifydialog.h"

#include "platform/pathmapper.h"
#include "platform/sound/soundplayer.h"

#include "vornapi.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

int MyTrayIcon::checkDelayMs = 100;

namespace {
const int kConnectMs = 5000;
const char* const kRotation = "private.screen_rotation.angle";
const QString kSkylin = QStringLiteral("peltra_skylin");
const QString kAppToken = QStringLiteral("<app>");
const QString kAppFolder = QStringLiteral("/Library/Preferences/vorn/");

MyTrayIcon* theInstance = nullptr;

void post(unsigned long context, const _PointerEvent* record)
{
    // postEvent may be called from any thread and takes ownership of the event. The record is
    // copied here, before the callback returns.
    QCoreApplication::postEvent(MyTrayIcon::Instance(), new MyTrayEvent(context, *record));
}

bool isSkylin()
{
    return AgentSettings::text(0, QStringLiteral("bundle.customisation")) == kSkylin;
}
}

MyTrayIcon* MyTrayIcon::Instance()
{
    // The first call has to come from the GUI thread, because the icon, its timers and its menu
    // belong to the thread that creates them.
    if (!theInstance)
        theInstance = new MyTrayIcon;
    return theInstance;
}

MyTrayIcon::MyTrayIcon()
    : QtFixedSystemTrayIcon(nullptr)
    , theConnectTimer(this)
    , theNormalIcon(QStringLiteral(":/images/mac_menu.png"))
    , theDisconnectedIcon(QStringLiteral(":/images/mac_menu_disco.png"))
    , theChecks(this)
{
    theConnectTimer.setObjectName(QStringLiteral("connectTimer"));
    theChecks.setObjectName(QStringLiteral("checksTimer"));
    setIcon(theDisconnectedIcon);
    setToolTip(tr("No driver connection"));
    connect(&theConnectTimer, &QTimer::timeout, this, &MyTrayIcon::OnConnect);
    theConnectTimer.setInterval(kConnectMs);
    theConnectTimer.start();
    theChecks.setSingleShot(true);
    // Qt calls slots in the order they were connected, so devices are bound to monitors before the
    // touch interface is passed on.
    connect(&theChecks, &QTimer::timeout, this, &MyTrayIcon::OnMonitorBind);
    connect(&theChecks, &QTimer::timeout, this, &MyTrayIcon::OnCheckNewDevice);
    scheduleChecks();
    // The menu is still empty here. Polish fills the same QMenu later, so it need not be set
    // again.
    setContextMenu(theMenu.menu());
}

void MyTrayIcon::_TrayCallback(unsigned long context, _PointerEvent* record)
{
    post(context, record);
}

void MyTrayIcon::_InteractiveTouchCallback(unsigned long context, _PointerEvent* record)
{
    post(context, record);
}

bool MyTrayIcon::event(QEvent* event)
{
    if (event->type() == MyTrayEvent::eventType()) {
        // The cast holds because the registered type number is used by MyTrayEvent alone.
        MyTrayEvent* tray = static_cast<MyTrayEvent*>(event);
        TrayCallback(tray->context(), tray->record());
        return true;
    }
    return QtFixedSystemTrayIcon::event(event);
}

// A record schedules the checks once, 100 ms on; records that come meanwhile share that run.
void MyTrayIcon::scheduleChecks()
{
    // Restarting a running timer would push the checks back with each record, and a steady stream
    // could put them off for good.
    if (!theChecks.isActive())
        theChecks.start(checkDelayMs);
}

QString MyTrayIcon::productTooltip() const
{
    return isSkylin() ? QStringLiteral("Skylin") : QStringLiteral("VORN Daemon");
}

void MyTrayIcon::showConnected(bool connected, const QString& tooltip)
{
    theShowsConnected = connected;
    setIcon(connected ? theNormalIcon : theDisconnectedIcon);
    setToolTip(tooltip);
}

void MyTrayIcon::Polish()
{
    IconVisibility();
    if (isSkylin()) {
        theNormalIcon = QIcon(QStringLiteral(":/images/skylin_16.png"));
        theDisconnectedIcon = QIcon(QStringLiteral(":/images/skylin_disconnected_16.png"));
        setToolTip(QStringLiteral("Skylin"));
        show();
    } else {
        setToolTip(QStringLiteral("VORN Daemon"));
    }
    // The connected image is shown here without asking for devices; the next tick of OnConnect
    // replaces it if none is connected.
    setIcon(theNormalIcon);
    theShowsConnected = true;
    // Storing the present angles lets the first autoconfigure record be compared with them instead
    // of with 0.
    const QList<unsigned char> devices = AgentSettings::devices();
    for (unsigned char device : devices)
        theRotations[device] = AgentSettings::integer(device, kRotation);
    theMenu.Polish();
}

void MyTrayIcon::IconVisibility()
{
    if (AgentSettings::integer(0, "hide_systemtray_icon") != 0)
        hide();
    else
        show();
}

bool MyTrayIcon::anyDeviceConnected() const
{
    const QList<unsigned char> devices = AgentSettings::devices();
    for (unsigned char device : devices) {
        unsigned short connected = 0;
        // A failed query counts as not connected, and one connected device is enough. With no
        // devices configured the result is false.
        if (HXApiIsDeviceConnected(device, &connected) && connected)
            return true;
    }
    return false;
}

void MyTrayIcon::OnConnect()
{
    if (anyDeviceConnected())
        showConnected(true, productTooltip());
    else
        showConnected(false, tr("No devices connected"));
}

void MyTrayIcon::OnMonitorBind()
{
    BindDevicesToMonitors();
}

void MyTrayIcon::OnCheckNewDevice()
{
    if (AgentSettings::integer(0, "propagate.touch_interface") == 0)
        return;
    const QString kInterface = QStringLiteral("active_touch_interface");
    const QList<unsigned char> devices = AgentSettings::devices();
    // The first device in list order with a non-empty interface supplies the value. If devices 1,
    // 2 and 3 hold "", "a" and "", then 1 and 3 are set to "a" and 2 is left alone.
    QString active;
    for (unsigned char device : devices) {
        active = AgentSettings::text(device, kInterface);
        if (!active.isEmpty())
            break;
    }
    if (active.isEmpty())
        return;
    // Only empty settings are written, so a device's own choice is never replaced and repeated
    // runs change nothing more.
    for (unsigned char device : devices) {
        if (AgentSettings::text(device, kInterface).isEmpty())
            AgentSettings::setText(device, kInterface, active);
    }
}

void MyTrayIcon::TrayCallback(unsigned long, _PointerEvent& record)
{
    if (theSecondary && record.type != _EventTypeConfiguration)
        return;
    switch (record.type) {
    case _EventTypeInteractiveTouch: InteractiveTouchWidget::DoInteractiveTouch(record); break;
    case _EventTypeSound: onSound(record); break;
    case _EventTypeConfiguration: onConfiguration(record); break;
    default: break;
    }
}

// The file of each sound number is resolved once and played at every record. The player only
// hands the file on: nothing here waits for the file or the sound server.
void MyTrayIcon::onSound(const _PointerEvent& record)
{
    const int number = record._pe._soundEvent.sound;
    auto known = theSoundFiles.find(number);
    if (known == theSoundFiles.end()) {
        // A setting of "<app>beep.wav" is stored as "/Library/Preferences/vorn/beep.wav" and
        // mapped to the real path at each play. An empty name is stored too, so a number without a
        // file is looked up once and stays silent. Later changes of the setting are not picked up,
        // because entries are not dropped here.
        QString file = AgentSettings::text(0, QStringLiteral("sound.file.") + QString::number(number));
        known = theSoundFiles.insert(number, file.replace(kAppToken, kAppFolder));
    }
    if (!known->isEmpty())
        SoundPlayer::instance().play(PathMapper::map(*known));
}

void MyTrayIcon::onConfiguration(const _PointerEvent& record)
{
    const int subKind = record._pe._configEvent.subKind;
    // The signals go out before the secondary test below, so a secondary agent announces
    // connection changes as well.
    if (subKind == _ConfigDriverConnected)
        emit driverConnected();
    else if (subKind == _ConfigDriverDisconnected)
        emit driverDisconnected();
    if (theSecondary && subKind != _ConfigSettingsChanged && subKind != _ConfigDriverDisconnected
        && subKind != _ConfigUtilsUnload)
        return;
    // The enabled state and the icon's visibility both come from settings that may just have
    // changed.
    if (subKind == _ConfigSettingsChanged) {
        theMenu.SetEnabledIcon();
        IconVisibility();
    }
    // Any configuration record schedules the checks, even one the switch below ignores. A
    // secondary agent is left out because OnCheckNewDevice writes settings.
    if (!theSecondary)
        scheduleChecks();
    switch (subKind) {
    case _ConfigScreenMask: onScreenMask(record._pe._configEvent.show); break;
    case _ConfigDriverDisconnected: showConnected(false, tr("No driver connection")); break;
    case _ConfigUtilsUnload:
        hide();
        QCoreApplication::quit();
        break;
    case _ConfigAutoconfigure: onAutoconfigure(); break;
    case _ConfigDeviceStatus: onDeviceStatus(record); break;
    case _ConfigCalibrate: startCalibration(record); break;
    default: break;
    }
}

void MyTrayIcon::onScreenMask(int show)
{
    // The pointer goes to the primary display's origin while a mask is shown.
    if (show != 0)
        QCursor::setPos(theMaskPointer);
    else
        theMaskPointer = QPoint(0, 0);
    // Dropping the old window first means a repeated show record replaces the mask, so two are
    // never stacked.
    theScreenMask.reset();
    if (show == 0)
        return;
    theScreenMask.reset(new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint));
    // At this opacity the window is all but invisible while it still lies over the desktop.
    theScreenMask->setWindowOpacity(0.01);
    theScreenMask->setGeometry(desktopGeometry());
    theScreenMask->show();
}

void MyTrayIcon::onDeviceStatus(const _PointerEvent& record)
{
    const auto& config = record._pe._configEvent;
    // The text may fill its array without a terminating zero, so the length is bounded by the
    // array's size.
    NotifyDialog::ShowMessage(QString::fromLatin1(config.text, int(qstrnlen(config.text, sizeof config.text))),
                              config.level);
    // The driver is asked first, so that a lost driver is not reported as missing devices.
    if (!HXApiIsDriverConnected())
        showConnected(false, tr("No driver connection"));
    else if (anyDeviceConnected())
        showConnected(true, productTooltip());
    else
        showConnected(false, tr("No devices connected"));
}

// A calibration is started only when no device's rotation changed since it was last seen: a
// rotation is announced by the same record, and the next one starts the tool.
void MyTrayIcon::onAutoconfigure()
{
    bool changed = false;
    const QList<unsigned char> devices = AgentSettings::devices();
    for (unsigned char device : devices) {
        const int angle = AgentSettings::integer(device, kRotation);
        // emplace leaves a known angle alone and enters 0 for a new device, so a new device at
        // angle 0 counts as unchanged. If the angle goes from 0 to 90, the first record stores 90
        // and starts nothing; the next compares 90 with 90 and starts the tool. The loop runs on
        // after a change so that every device's angle is brought up to date.
        auto cached = theRotations.emplace(device, 0).first;
        if (cached->second != angle)
            changed = true;
        cached->second = angle;
    }
    if (!changed)
        QTimer::singleShot(checkDelayMs, &theMenu, &MyMenu::OnCalibrate);
}

void MyTrayIcon::startCalibration(const _PointerEvent& record)
{
    const auto& config = record._pe._configEvent;
    const QString device = QStringLiteral("device=") + QString::number(config.calDevice);
    QStringList arguments;
    // The low byte of calMode is a letter. With 't', device 2 and toolbar 5 the tool gets
    // "device=2" and "toolbar=5"; 'i' names no device, and an unknown letter starts the tool
    // without arguments.
    switch (char(config.calMode & 0xff)) {
    case 'c': arguments << device; break;
    case 'i': arguments << QStringLiteral("identify"); break;
    case 't': arguments << device << QStringLiteral("toolbar=") + QString::number(config.calToolbar); break;
    default: break;
    }
    AgentLauncher::startTool(AgentLauncher::kCalibrate, arguments);
}
