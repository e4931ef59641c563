#pragma once

// The agent's menu-bar icon and the receiver of the driver records that concern the whole agent:
// it shows whether the driver and a device are connected, carries the tray menu, reacts to
// configuration records (settings changed, driver lost, quit, status messages,
// autoconfiguration, screen mask, calibration requests), plays the files of sound records,
// forwards interactive-touch records to the press-and-hold ring, binds devices to monitors and
// hands the touch interface of the first configured device on to new ones. One per process,
// never deleted.

#include "console/mymenu.h"
#include "appkit/trayicon/qtfixedsystemtrayicon.h"

#include "vornpointerevent.h"

#include <QIcon>
#include <QMap>
#include <QPoint>
#include <QTimer>

#include <map>
#include <memory>

class QWidget;

class MyTrayIcon : public QtFixedSystemTrayIcon
{
    Q_OBJECT
public:
    static MyTrayIcon* Instance();

    // The driver callbacks (the library's event thread): each posts the record to the icon.
    static void _TrayCallback(unsigned long context, _PointerEvent* record);
    static void _InteractiveTouchCallback(unsigned long context, _PointerEvent* record);

    void TrayCallback(unsigned long context, _PointerEvent& record);
    // Once the driver is reachable: icon, tooltip, rotation cache and menu.
    void Polish();
    void IconVisibility();

    // A secondary agent (another session holds the driver's global name) keeps its early
    // registration only to follow the connection and the driver's request to quit: it handles
    // no record that acts for the session or writes driver settings.
    void setSecondary(bool secondary) { theSecondary = secondary; }

    MyMenu& menu() { return theMenu; }
    // The resolved sound files by number (as the settings name them, before the path mapping), and
    // the screen-mask window (null while none is shown).
    QMap<int, QString> soundFiles() const { return theSoundFiles; }
    QWidget* screenMask() const { return theScreenMask.get(); }
    // Whether the icon shows the connected image.
    bool showsConnected() const { return theShowsConnected; }

    // The delay of the checks a record schedules (100 ms). The timers are children named
    // "connectTimer" (the 5000 ms tick) and "checksTimer", so that tests can find them.
    static int checkDelayMs;

signals:
    // The library's records of a connection to the driver that came (the first one too) or went.
    void driverConnected();
    void driverDisconnected();

public slots:
    void OnConnect();
    void OnMonitorBind();
    void OnCheckNewDevice();

protected:
    bool event(QEvent* event) override;

private:
    MyTrayIcon();

    void showConnected(bool connected, const QString& tooltip);
    QString productTooltip() const;
    void scheduleChecks();
    void onSound(const _PointerEvent& record);
    void onConfiguration(const _PointerEvent& record);
    void onScreenMask(int show);
    void onDeviceStatus(const _PointerEvent& record);
    void onAutoconfigure();
    void startCalibration(const _PointerEvent& record);
    bool anyDeviceConnected() const;

    QMap<int, QString> theSoundFiles;
    QTimer theConnectTimer;
    std::map<unsigned char, int> theRotations;
    MyMenu theMenu;
    QIcon theNormalIcon;
    QIcon theDisconnectedIcon;
    bool theShowsConnected = false;
    bool theSecondary = false;
    std::unique_ptr<QWidget> theScreenMask;
    QPoint theMaskPointer;
    QTimer theChecks;
};
