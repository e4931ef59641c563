#pragma once

// The daemon's object for one touch device, and the registry of every device a transport has
// reported during the run, keyed by bind key. A connection ties the transport's view of the
// device (bind key, USB ids, handle) to its vorn_connection row, whose id is the device handle
// of the API. It outlives a disconnection and is destroyed only when the API deletes the
// device. Primary thread only.

#include "vorn/dataevent.h"
#include "vorn/interactivetouch.h"
#include "vorn/pipeline/calibrationtransform.h"
#include "vorn/pipeline/deglitchfilter.h"
#include "vorn/pipeline/devicesettings.h"
#include "vorn/pipeline/edgeadjustment.h"
#include "vorn/pipeline/lowpassfilter.h"
#include "vorn/pipeline/samplerate.h"

#include "api/include/vornpointerevent.h"
#include "evk/evkcommon/evksql.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstddef>
#include <map>
#include <set>
#include <utility>

class RS232Thread;

class Connection : public QObject, public EVKSql
{
    Q_OBJECT
public:
    // Finds the device's row (by bind key, else, with matchFamily, by the family of the key or a
    // keyless row of the controller) or makes one, with the controller's per-device defaults,
    // a unique device name and the location. deviceName: empty for the copied default. Database
    // errors are thrown.
    Connection(const QString& bindKey, const QString& location, bool matchFamily, const QString& controllerId,
               QString deviceName);
    // Leaves the registry.
    ~Connection() override;

    // The connection of the bind key, made on its first registration; every registration sets
    // the connected state. Null, with an error line, when the database refused the device.
    static Connection* RegisterDatasource(const QString& bindKey, const QString& location, bool aMatchFamily,
                                          const QString& aControllerId, bool aIsConnected);
    // Lookups by device handle (the first connection with that id); null, empty or false when
    // there is none. GetVid and GetPid throw "Device not found" instead.
    static Connection* GetConnection(const QString& connectionId);
    static void* GetDSHandle(const QString& connectionId);
    static int GetVid(const QString& connectionId);
    static int GetPid(const QString& connectionId);
    static bool IsConnected(const QString& connectionId);
    static QString GetBindKey(const QString& connectionId);
    // The device handle of the first connection with that bind key; empty when none.
    static QString GetConnnectionIdFromBindKey(const QString& bindKey);
    // The transport lost the device of that bind key.
    static void SetDisconnected(const QString& aDeviceHandle);
    // Destroys the connection of the device handle, if any.
    static void Delete(const QString& connectionId);
    // Destroys every connection: the daemon's end, once the transports and serial threads that
    // report to them have stopped.
    static void DeleteAll();
    // The connection registered under the key (a bind key, or a key AddAlias gave); null when none.
    static Connection* Registered(const QString& key);
    // The registry's keys; a connection may stand under several.
    static std::size_t RegisteredCount();
    // Registers the connection under one more key, replacing what stood there; the registry owns
    // it from then on.
    static void AddAlias(const QString& key, Connection* connection);

    // One decoded contact: to the connection of the event's bind key; dropped when there is none.
    static void TouchReport(DataEvent& event);
    // The same on this connection.
    void _TouchReport(DataEvent& event);

    // A virtual device is always connected.
    bool IsConnected();
    void SetDisconnected();

    // The device's identity; the device handle is the connection id.
    const QString& ConnectionId() const { return connectionId; }
    const QString& ControllerId() const { return controllerId; }
    const QString& BindKey() const { return bindKey; }
    int Vid() const { return vid; }
    int Pid() const { return pid; }
    const QString& Manufacturer() const { return manufacturer; }
    void* DataSourceHandle() const { return dataSourceHandle; }
    bool IsVirtual() const { return isVirtual; }
    int GetMaxZ() const { return maxZ; }
    // What the transport said last: registered connected, or lost (IsConnected also counts a
    // virtual device).
    bool TransportConnected() const { return connected; }
    // What the USB transport read of the device, and the handle its device requests take.
    void SetUsbIdentity(int vid, int pid, const QString& manufacturer, void* handle);
    // The largest pressure of the device's layouts.
    void SetMaxZ(int value) { maxZ = value; }

    // The pipeline's timers and time-outs, for a look.
    const QTimer& LiftoffTimer() const { return liftoffTimer; }
    const std::set<int>& TimedOutContacts() const { return timedOutContacts; }

    // The next report is the first since the device was registered.
    bool FirstReportPending() const { return firstReportPending; }
    // The contact touched down that many seconds ago; tests use it instead of waiting.
    void BackdateTouchDown(int contact, int seconds)
    {
        touchDownTime[contact] = QDateTime::currentDateTimeUtc().addSecs(-seconds);
    }

    // The cached value; an absent name is cached empty.
    QString GetControllerSetting(const QString& name);
    // Reloads the settings cache when the settings went stale: the device's settings (its own
    // rows, else its controller's), its monitor's geometry from the global monitor layout, the
    // lift-off interval and the reference rectangle; a change of the serial settings restarts
    // the serial thread.
    void GetConnectionSettings();

    // The touch pipeline: every contact report and the lift-off timer's lifts. Calibrates the
    // report and hands it to TouchEventEpilog, or drops it.
    void PostTouchEvents(DataEvent& event);
    // Turns a calibrated report into records: positions, touch and lift notices, sounds and the
    // digitiser record, through toolbars, the contact time-out, the sample rate, the delta
    // filter, the assisted double click and the click mode.
    void TouchEventEpilog(DataEvent& event);
    // Routes one digitiser record: interactive touch, the API clients, then the system's pointer
    // while no client is connected (or to finish a press the daemon began).
    void PostTouchEventsActual(const _PointerEvent& record, const DataEvent& event);
    // True when the report belongs to a touch in a toolbar area: the toolbar records are posted
    // and nothing else is done with it. postsToSystem: the daemon posts this contact itself.
    bool ProcessToolbar(DataEvent& event, bool postsToSystem);
    // Learns the contacts' reach and stretches calibrated x, y along the edges.
    void EdgeAdjust(qint64& x, qint64& y);
    // The global segment map for the device's monitor; "1x1" when none is set.
    QString GetMonitorSegmentMap();
    // Writes private.refx0 .. private.refy1 into the cache from the segment map.
    void SetReferencePoints();
    // Asks the command-line utility to read the calibration kept in the device's EEPROM, when
    // the device has an EEPROM protocol and eeprom.calibration_on; resets the read status.
    void DoEEEPROMCalibration();

    // A new monitor layout was published: the next touch report asks for automatic configuration.
    static void RequestAutoconfigure() { theAutoconfigureNeeded = true; }
    static bool AutoconfigureRequested() { return theAutoconfigureNeeded; }
    // The pause between the press and the release of a click that click modes 1 and 2 make
    // (it blocks the primary thread); tests shorten it.
    static int ClickPauseMs() { return theClickPauseMs; }
    static void SetClickPauseMs(int ms) { theClickPauseMs = ms; }

signals:
    // Bytes for the device's serial port and a delay in milliseconds.
    void sigSendRS232(QByteArray data, int delayMs);
    // Every contact report that reaches the connection, before its touch pipeline runs.
    void sigTouchReport(const DataEvent& event);

public slots:
    void OnLiftoffTimer();
    void OnSettingsTimer();
    // The serial thread opened (true) or lost its port.
    void OnConnected(bool aConnected);

public:
    // Stops the serial thread, if any, and starts a new one when port_type is "serial".
    void RS232Change();

private:
    // Owns its connections (one may stand under several keys); a connection removes its entries
    // when destroyed, and DeleteAll destroys what is left.
    static std::map<QString, Connection*> theConnections;
    // See RequestAutoconfigure and ClickPauseMs.
    static bool theAutoconfigureNeeded;
    static int theClickPauseMs;

    // The device's identity: what its transport reported, and its row.
    bool connected = false;
    QString controllerId;
    QString connectionId;
    QString bindKey;
    int vid = 0;
    int pid = 0;
    int maxZ = 0;
    QString manufacturer;
    void* dataSourceHandle = nullptr;
    bool isVirtual = false;

    // The timers: the lift of the last touching report, and the look at the settings.
    DataEvent lastReport;
    QTimer liftoffTimer;
    QTimer settingsTimer;

    // The touch pipeline's state. A contact key is the report id and the contact index.
    using ContactKey = std::pair<unsigned char, unsigned int>;
    bool firstReportPending = true;
    std::map<int, QDateTime> touchDownTime; // by contact
    InteractiveTouch interactiveTouch;
    DeviceSettings cache;                  // the settings cache as the pipeline reads it
    CalibrationTransform calibration;      // set up from the device's calibration points
    CalibrationTransform idealCalibration; // for injected reports that ask for the ideal one
    bool swapAxes = false;                 // the raw axes run across the screen's
    EdgeAdjustment edgeAdjustment;
    DeglitchFilter deglitch;
    LowPassFilter lowPass;
    SampleRateLimiter sampleRate;
    int multiTouchContact = -1;
    std::map<ContactKey, unsigned char> tipState;
    std::map<ContactKey, unsigned char> touchdownCount;
    std::set<int> timedOutContacts;
    std::map<unsigned int, std::pair<int, int>> deltaLast;
    int doubleClickExpiry = -1;
    _PointerEvent doubleClickDown;
    // Contacts that touched down in a toolbar of this device and have not lifted.
    std::set<quint32> styliiActiveInToolbar;

private:
    // The first connection with the device handle; null when none.
    static Connection* Find(const QString& connectionId);
    bool IsSerialController();
    bool FindExact(const QString& key);
    bool FindFamily(const QString& key, bool serial);
    void CreateRow(const QString& key, const QString& deviceName);
    QString UniqueDeviceName();
    void StoreDeviceSetting(const QString& name, const QString& value, bool insertMissing);
    QString SerialSignature();
    void StopSerialThread();

    // GetConnectionSettings' steps.
    void LoadCachedSettings(std::map<QString, QString>& touchMetrics);
    void SetMonitorGeometry(const std::map<QString, QString>& touchMetrics);
    void PrepareCalibrations();
    // TouchEventEpilog's steps.
    _PointerEvent RecordHeader(const DataEvent& event, bool mousePortOn, bool calibrating) const;
    _PointerEvent DigitiserRecord(const _PointerEvent& header, const DataEvent& event,
                                  const ScreenPosition& position) const;
    bool ContactTimedOut(const _PointerEvent& record, const DataEvent& event);
    bool DeltaUnchanged(const _PointerEvent& record, bool edge);
    void AssistDoubleClick(_PointerEvent& record);
    void RouteClickMode(int clickMode, const _PointerEvent& record, const DataEvent& event);
    void ConfigureReminder(const _PointerEvent& record);
    // The learned extents to and from the device's settings.
    void LoadEdgeExtents();
    void StoreEdgeExtents();

    const int settingsCollectionId;
    std::map<QString, QString> settings;
    RS232Thread* serialThread = nullptr;
};
