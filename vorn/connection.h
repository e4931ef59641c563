#pragma once

// The daemon's object for one touch device, and the registry of every device a transport has
// reported during the run, keyed by bind key. A connection ties the transport's view of the
// device (bind key, USB ids, handle) to its vorn_connection row, whose id is the device handle
// of the API. It outlives a disconnection and is destroyed only when the API deletes the
// device. Primary thread only.

#include "vorn/dataevent.h"

#include "evk/evkcommon/evksql.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <map>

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

    // One decoded contact: to the connection of the event's bind key; dropped when there is none.
    static void TouchReport(DataEvent& event);
    // The same on this connection.
    void _TouchReport(DataEvent& event);

    // A virtual device is always connected.
    bool IsConnected();
    void SetDisconnected();
    int GetMaxZ() const { return maxZ; }
    // The cached value; an absent name is cached empty.
    QString GetControllerSetting(const QString& name);
    // Reloads the settings cache when the settings went stale.
    void GetConnectionSettings();

    // A new monitor layout was published: the next touch report asks for automatic configuration.
    static bool theAutoconfigureNeeded;
    // Owns nothing: a connection removes itself when destroyed.
    static std::map<QString, Connection*> theConnections;

    bool connected = false;
    QString controllerId;
    QString connectionId;
    QString bindKey;
    int vid = 0;
    int pid = 0;
    int maxZ = 0;
    bool firstReportPending = true;
    QString manufacturer;
    void* dataSourceHandle = nullptr;
    bool isVirtual = false;
    // The last touching report; the lift-off timer lifts it.
    DataEvent lastReport;
    QTimer liftoffTimer;
    QTimer settingsTimer;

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
    // The touch pipeline's entry: every contact report and the lift-off timer's lifts.
    void PostTouchEvents(DataEvent& event);
    bool IsSerialController();
    bool FindExact(const QString& key);
    bool FindFamily(const QString& key, bool serial);
    void CreateRow(const QString& key, const QString& deviceName);
    QString UniqueDeviceName();
    void StoreDeviceSetting(const QString& name, const QString& value, bool insertMissing);
    QString SerialSignature();
    void StopSerialThread();

    const int settingsCollectionId;
    std::map<QString, QString> settings;
    RS232Thread* serialThread = nullptr;
};
