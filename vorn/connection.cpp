/*
 * Keeps the touch devices in a static map from bind key to object and ties each to a row of
 * vorn_connection and its settings in vorn_setting. RegisterDatasource finds the object or builds
 * it; the constructor then takes the row by exact key, by family, or inserts a new one. Reports
 * enter through TouchReport, refresh the settings and go on to PostTouchEvents. A serial device
 * also owns an RS232Thread, whose connection signal enters the object under its port name too. No
 * lock guards the map here, and several of the functions assert the primary thread.
 */
#include "vorn/connection.h"

#include "vorn/rs232thread.h"
#include "vorn/settings.h"

#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkassert.h"
#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evkprimarythread.h"

#include <QCoreApplication>

#include <climits>
#include <cstring>

bool Connection::theAutoconfigureNeeded = false;
// The pointers are owning, and one object may stand under several keys. The destructor takes out
// its own entries, so deleting the object is enough.
std::map<QString, Connection*> Connection::theConnections;

namespace {
// A bind key without identity: its row is stored with an empty connection_key, which leaves
// nothing to recognise the device by later.
const QString kIgnore = QStringLiteral("<ignore>");

// A change of these restarts the serial thread; the line settings are read only at its start.
const char* const kSerialSignature[] = {"rs232.baudrate", "rs232.databits", "rs232.macro",
                                        "rs232.parity",   "rs232.port",     "rs232.stopbits"};

// A row id for SQL: the number itself, or, when the text is not one, a quoted literal that
// matches nothing.
QString SqlId(const QString& id)
{
    qlonglong number = 0;
    return EVKSql::ParseId(id, number) ? QString::number(number) : EVKSql::Quote(id);
}

// The text as a LIKE pattern that matches only itself; "\" is the escape character.
QString LikeLiteral(QString text)
{
    // The backslash goes first, or the ones added for "%" and "_" would be doubled in turn. "a_b%"
    // becomes "a\_b\%".
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('%'), QLatin1String("\\%"));
    text.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return text;
}

QString FirstValue(EVKSql& sql, const QString& column)
{
    return sql.NamedScalarArgFromVector(column);
}
}

// The map is keyed by bind key, so a row id needs a walk over the entries. An object with several
// entries is met at the first of them, with the same result.
Connection* Connection::Find(const QString& connectionId)
{
    for (const auto& [key, connection] : theConnections) {
        if (connection->connectionId == connectionId)
            return connection;
    }
    return nullptr;
}

// Settles which database row the device has before anything that depends on it. A database error
// leaves as an EVKError, which RegisterDatasource catches; the object is not in the map yet at
// that point.
Connection::Connection(const QString& bindKey, const QString& location, bool matchFamily, const QString& controllerId,
                       QString deviceName)
    : QObject(nullptr)
    , EVKSql(EVKNODE(0, QString()))
    , controllerId(controllerId)
    , bindKey(bindKey)
    , interactiveTouch(controllerId)
    , settingsCollectionId(Settings::GetNextSettingsCollectionId())
{
    EVKLog(EVKLog::Trc) << "Connection::Connection()";
    connect(&liftoffTimer, &QTimer::timeout, this, &Connection::OnLiftoffTimer);
    liftoffTimer.setSingleShot(true);
    // INT_MAX milliseconds is about 24 days, so the timer is as good as idle until a real interval
    // is set.
    liftoffTimer.setInterval(INT_MAX);

    const QString key = bindKey == kIgnore ? QString() : bindKey;
    const bool serial = IsSerialController();
    // An exact key wins, and the family is searched only when the caller allows it. Whichever
    // lookup succeeds also fills connectionId; if neither does, CreateRow fills it.
    const bool known = FindExact(bindKey) || (matchFamily && FindFamily(key, serial));

    // The dummy statement is there for its transaction flag: the new row, the device count, the
    // copied settings and the location are committed together.
    DatabaseRequest(QStringLiteral("select 1"), eBeginTransaction);
    if (!known)
        CreateRow(key, deviceName);
    StoreDeviceSetting(QStringLiteral("location"), location, true);
    DatabaseRequest(QStringLiteral("select 1"), eCommitTransaction);

    GetConnectionSettings();
    isVirtual = settings[QStringLiteral("virtual_device")] == QLatin1String("1");
    connect(&settingsTimer, &QTimer::timeout, this, &Connection::OnSettingsTimer);
    // Once a second the settings are looked at even when the device sends no reports.
    settingsTimer.setInterval(1000);
    settingsTimer.start();
    // The row id was not known yet when interactiveTouch was constructed.
    interactiveTouch.deviceHandle = connectionId;
    std::memset(&doubleClickDown, 0, sizeof doubleClickDown);
}

Connection::~Connection()
{
    // The thread has to end before the members go, since a QThread must not be destroyed while it
    // runs.
    StopSerialThread();
    // Every entry that leads here (a serial device may also stand under its port name), and only
    // those: a family match may have given the bind key to another connection.
    for (auto entry = theConnections.begin(); entry != theConnections.end();) {
        if (entry->second == this)
            entry = theConnections.erase(entry);
        else
            ++entry;
    }
}

// Asks the controller's settings rather than the device's, because the constructor calls this
// before the device has a row.
bool Connection::IsSerialController()
{
    _SQL() << "select 1 from vorn_setting where name = 'port_type' and value = 'serial' and id_vorn_controller = "
           << Quote(controllerId);
    return DatabaseRequest(eNoTransaction) > 0;
}

// Sets connectionId only on a hit, so after a miss the constructor can go on to the family search
// or a new row.
bool Connection::FindExact(const QString& key)
{
    _SQL() << "select id from vorn_connection where connection_key = " << Quote(key) << " limit 1";
    if (DatabaseRequest(eNoTransaction) == 0)
        return false;
    connectionId = FirstValue(*this, QStringLiteral("id"));
    return true;
}

// A family is one model with one serial number: the bind key up to its second ".". Serial
// ports, "<ignore>" and virtual devices match only their whole key.
bool Connection::FindFamily(const QString& key, bool serial)
{
    const bool ignore = bindKey == kIgnore;
    QString pattern = LikeLiteral(bindKey);
    if (!serial && !ignore && bindKey.left(8).toLower() != QLatin1String("virtual.")) {
        // "usb1.sn2.port3" has its second dot at index 8, so the pattern is "usb1.sn2.%". A key
        // with fewer than two dots is used whole as the prefix.
        const int second = bindKey.indexOf(QLatin1Char('.'), bindKey.indexOf(QLatin1Char('.')) + 1);
        pattern = LikeLiteral(second < 0 ? bindKey : bindKey.left(second + 1)) + QLatin1Char('%');
    }
    QTextStream& text = _SQL();
    // The escape clause has to name the character LikeLiteral puts in front of the wildcards. Rows
    // with an empty key are left to the next condition.
    text << "select id from vorn_connection where ((connection_key like " << Quote(pattern)
         << " escape '\\' and connection_key <> '')";
    // A keyless row of the same controller is free to be adopted. Without the test an "<ignore>"
    // connection could take over rows that other such connections created.
    if (!ignore)
        text << " or (id_vorn_controller = " << SqlId(controllerId)
             << " and (connection_key = '' or connection_key is null))";
    text << ")";
    // A row a connected device holds stays with it: two identical devices without serial
    // numbers share a family, and the second must not take the first one's row.
    QStringList held;
    for (const auto& [key, holder] : theConnections) {
        // A disconnected holder does not keep its row: the same device coming back under another
        // key of its family gets its old row and settings again.
        if (holder != this && holder->connected && !holder->connectionId.isEmpty())
            held << SqlId(holder->connectionId);
    }
    // With nothing held the clause would read "not in ()", which standard SQL does not accept.
    if (!held.isEmpty())
        text << " and id not in (" << held.join(QLatin1Char(',')) << ")";
    text << " limit 1";
    if (DatabaseRequest(eNoTransaction) == 0)
        return false;
    connectionId = FirstValue(*this, QStringLiteral("id"));
    // The row moves to the new key: a connection that held it (under its old key, or as a
    // device added through the API) would be a second object for one device handle.
    for (auto entry = theConnections.begin(); entry != theConnections.end();) {
        Connection* holder = entry->second;
        if (holder == this || holder->connectionId != connectionId) {
            ++entry;
            continue;
        }
        // The loop goes on, so further entries of the holder are erased too; Qt allows the
        // repeated deleteLater this brings. The deletion waits for the event loop, and the
        // destructor then finds no entry left.
        entry = theConnections.erase(entry);
        holder->deleteLater();
    }
    _SQL() << "update vorn_connection set connection_key = " << Quote(key) << " where id = " << SqlId(connectionId);
    DatabaseRequest(eNoTransaction);
    return true;
}

void Connection::CreateRow(const QString& key, const QString& deviceName)
{
    _SQL() << "insert into vorn_connection (id_vorn_controller, connection_key) values (" << SqlId(controllerId) << ", "
           << Quote(key) << ")";
    DatabaseRequest(eInTransaction);
    // Read straight after the insert: the settings inserted below would change the last id.
    connectionId = GetLastInsertId();

    DatabaseRequest(QStringLiteral("update vorn_setting set value = value + 1 where name = 'number_of_devices'"),
                    eInTransaction);
    // The controller's connection-specific settings serve as the template for the new device. This
    // comes before the naming, because UniqueDeviceName reads the copied device_name, and
    // StoreDeviceSetting with false changes a name only if the copy brought one.
    _SQL() << "insert into vorn_setting (name, value, is_int, is_connection_specific, id_vorn_connection)\n"
           << "select name, value, is_int, is_connection_specific, " << SqlId(connectionId) << " from vorn_setting\n"
           << "where id_vorn_controller = " << SqlId(controllerId) << " and is_connection_specific = 1";
    DatabaseRequest(eInTransaction);

    StoreDeviceSetting(QStringLiteral("device_name"), deviceName.isEmpty() ? UniqueDeviceName() : deviceName, false);
}

// The copied name, numbered from the second device of a controller on: "<name> (2)", or the
// next number no device has yet.
QString Connection::UniqueDeviceName()
{
    // The new row is already counted. The first device gives 1 and keeps the plain name, the
    // second gives 2 and becomes "<name> (2)". If a device was deleted and "<name> (3)" is taken
    // when the count is 3, the loop moves on to "<name> (4)".
    _SQL() << "select count(*) as n from vorn_connection where id_vorn_controller = " << SqlId(controllerId);
    DatabaseRequest(eInTransaction);
    int n = FirstValue(*this, QStringLiteral("n")).toInt();
    _SQL() << "select value from vorn_setting where name = 'device_name' and id_vorn_connection = " << SqlId(connectionId);
    DatabaseRequest(eInTransaction);
    const QString name = FirstValue(*this, QStringLiteral("value"));
    if (n < 2)
        return name;
    for (;; ++n) {
        const QString candidate = name + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')');
        _SQL() << "select 1 from vorn_setting where name = 'device_name' and value = " << Quote(candidate);
        if (DatabaseRequest(eInTransaction) == 0)
            return candidate;
    }
}

// Expects an open transaction. The branches only build the statement, which the last line runs; a
// missing setting is left missing unless insertMissing is true.
void Connection::StoreDeviceSetting(const QString& name, const QString& value, bool insertMissing)
{
    _SQL() << "select 1 from vorn_setting where name = " << Quote(name) << " and id_vorn_connection = "
           << SqlId(connectionId);
    if (DatabaseRequest(eInTransaction) > 0) {
        _SQL() << "update vorn_setting set value = " << Quote(value) << " where name = " << Quote(name)
               << " and id_vorn_connection = " << SqlId(connectionId);
    } else if (insertMissing) {
        _SQL() << "insert into vorn_setting (name, id_vorn_connection, value, is_int, is_connection_specific) values ("
               << Quote(name) << ", " << SqlId(connectionId) << ", " << Quote(value) << ", 0, 1)";
    } else {
        return;
    }
    DatabaseRequest(eInTransaction);
}

// Location, family flag and controller matter only when a new object is made. For a known key the
// call just marks the device's new state and repeats the calibration. Returns null when the
// constructor throws, and then no entry is made.
Connection* Connection::RegisterDatasource(const QString& bindKey, const QString& location, bool aMatchFamily,
                                           const QString& aControllerId, bool aIsConnected)
{
    EVKLog(EVKLog::Trc) << "Connection::RegisterDatasource() bindkey " << bindKey << " aIsConnected="
                        << (aIsConnected ? "true" : "false") << " aControllerId=" << aControllerId;
    auto entry = theConnections.find(bindKey);
    if (entry == theConnections.end()) {
        EVKLog(EVKLog::Trc) << "Connection::RegisterDatasource() bindkey not found";
        try {
            Connection* connection = new Connection(bindKey, location, aMatchFamily, aControllerId, QString());
            entry = theConnections.emplace(bindKey, connection).first;
        } catch (const EVKError& error) {
            EVKLog(EVKLog::Err) << "Connection::RegisterDatasource() bindkey " << bindKey << " failed: " << QString(error);
            return nullptr;
        }
    }
    Connection* connection = entry->second;
    connection->connected = aIsConnected;
    // Makes the next report set theMakeStale, so settings changed while the device was away are
    // picked up.
    connection->firstReportPending = true;
    connection->DoEEEPROMCalibration();
    return connection;
}

Connection* Connection::GetConnection(const QString& connectionId)
{
    EVK_ASSERT(EVKIsPrimaryThread());
    return Find(connectionId);
}

void* Connection::GetDSHandle(const QString& connectionId)
{
    EVK_ASSERT(EVKIsPrimaryThread());
    const Connection* connection = Find(connectionId);
    return connection ? connection->dataSourceHandle : nullptr;
}

// An unknown id throws here and in GetPid, while GetDSHandle, IsConnected and GetBindKey answer it
// with null, false or an empty string.
int Connection::GetVid(const QString& connectionId)
{
    const Connection* connection = Find(connectionId);
    if (!connection)
        EVKThrow(tr("Device not found"));
    return connection->vid;
}

int Connection::GetPid(const QString& connectionId)
{
    const Connection* connection = Find(connectionId);
    if (!connection)
        EVKThrow(tr("Device not found"));
    return connection->pid;
}

bool Connection::IsConnected(const QString& connectionId)
{
    Connection* connection = Find(connectionId);
    return connection && connection->IsConnected();
}

QString Connection::GetBindKey(const QString& connectionId)
{
    const Connection* connection = Find(connectionId);
    return connection ? connection->bindKey : QString();
}

// Compares the key the object was built with, not the map's key, so a port name added later as an
// alias gives an empty string.
QString Connection::GetConnnectionIdFromBindKey(const QString& bindKey)
{
    for (const auto& [key, connection] : theConnections) {
        if (connection->bindKey == bindKey)
            return connection->connectionId;
    }
    return QString();
}

void Connection::SetDisconnected(const QString& aDeviceHandle)
{
    EVK_ASSERT(EVKIsPrimaryThread());
    EVKLog(EVKLog::Dbg) << "Connection::SetDisconnected " << aDeviceHandle;
    for (const auto& [key, connection] : theConnections) {
        EVKLog(EVKLog::Dbg) << "Connection::SetDisconnected found " << key;
        if (connection->bindKey == aDeviceHandle) {
            connection->SetDisconnected();
            return;
        }
    }
}

// The destructor clears the map entries, and an unknown id deletes a null pointer, which does
// nothing.
void Connection::Delete(const QString& connectionId)
{
    EVK_ASSERT(EVKIsPrimaryThread());
    delete Find(connectionId);
}

void Connection::DeleteAll()
{
    EVK_ASSERT(EVKIsPrimaryThread());
    // Starts from the beginning each time because a destructor may erase several entries, which
    // would leave a running iterator dangling. At least the first entry goes in each round, so the
    // loop ends.
    while (!theConnections.empty())
        delete theConnections.begin()->second;
}

// Looks up the map's key, aliases included, whereas Find goes by row id.
Connection* Connection::Registered(const QString& key)
{
    const auto entry = theConnections.find(key);
    return entry == theConnections.end() ? nullptr : entry->second;
}

// Counts entries, not devices: one with an alias counts twice.
std::size_t Connection::RegisteredCount()
{
    return theConnections.size();
}

void Connection::AddAlias(const QString& key, Connection* connection)
{
    theConnections[key] = connection;
}

// A report whose bind key has no entry is dropped without a message.
void Connection::TouchReport(DataEvent& event)
{
    if (Connection* connection = Registered(event.bindKey))
        connection->_TouchReport(event);
}

void Connection::_TouchReport(DataEvent& event)
{
    // The first report after a registration makes every settings cache reload.
    if (firstReportPending) {
        theMakeStale = true;
        firstReportPending = false;
    }
    // Comes after the stale flag and before the pipeline, so that this very report is handled with
    // the reloaded settings.
    GetConnectionSettings();
    // A report shows that the device is present, even if it was marked disconnected before.
    connected = true;
    emit sigTouchReport(event);
    PostTouchEvents(event);
}

bool Connection::IsConnected()
{
    // A virtual device counts as connected whatever the flag says.
    return settings[QStringLiteral("virtual_device")].toInt() != 0 || connected;
}

// Only the flag changes. The object, its entries and a serial thread stay for the device's return,
// but FindFamily may now give its row to another key.
void Connection::SetDisconnected()
{
    EVKLog(EVKLog::Dbg) << "Connection::SetDisconnected";
    connected = false;
}

void Connection::SetUsbIdentity(int usbVid, int usbPid, const QString& usbManufacturer, void* handle)
{
    vid = usbVid;
    pid = usbPid;
    manufacturer = usbManufacturer;
    // Merely kept for GetDSHandle; the destructor does not release it.
    dataSourceHandle = handle;
}

QString Connection::GetControllerSetting(const QString& name)
{
    return settings[name];
}

QString Connection::SerialSignature()
{
    QString signature;
    for (const char* name : kSerialSignature)
        signature += settings[QLatin1String(name)];
    return signature;
}

// Replaces the serial thread so that it starts with the current line settings. If the port type is
// no longer serial, the old thread is stopped and none is started.
void Connection::RS232Change()
{
    if (serialThread) {
        StopSerialThread();
        // The connected state came from the thread that has just ended; the new one reports its
        // own.
        SetDisconnected();
    }
    if (settings[QStringLiteral("port_type")] != QLatin1String("serial"))
        return;
    serialThread = new RS232Thread(settings, controllerId);
    // Both connections are made before the start, so an early signal from the thread is not lost.
    connect(serialThread, &RS232Thread::sigConnected, this, &Connection::OnConnected);
    connect(this, &Connection::sigSendRS232, serialThread, &RS232Thread::OnSendRS232);
    // The wait below runs the event loop, so other slots, the settings timer's among them, can run
    // before this function returns.
    serialThread->start(QThread::InheritPriority);
    // The thread's start is handed over through this thread's event loop.
    while (!serialThread->readyFlag)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void Connection::StopSerialThread()
{
    if (!serialThread)
        return;
    emit serialThread->sigTerminate();
    // Waits without a limit for the thread to end, which makes the delete legal. Clearing the
    // pointer lets a second call return at once.
    serialThread->wait();
    delete serialThread;
    serialThread = nullptr;
}

void Connection::OnSettingsTimer()
{
    // A slot must not throw: the next tick or report tries the reload again.
    try {
        GetConnectionSettings();
    } catch (const EVKError& error) {
        EVKLog(EVKLog::Err) << "Connection::OnSettingsTimer() " << QString(error);
    }
}

void Connection::OnLiftoffTimer()
{
    // The last report already had the tip up, so there is no contact to end.
    if (!(lastReport.contactStatus & DataEvent::kTip))
        return;
    // Works on a copy: the lift keeps all other values of the last report, and externalLift marks
    // it as made here and not by the device.
    DataEvent lift(lastReport);
    lift.contactStatus &= ~DataEvent::kTip;
    lift.externalLift = 1;
    // A slot must not throw: an error of the pipeline loses this lift only.
    try {
        PostTouchEvents(lift);
    } catch (const EVKError& error) {
        EVKLog(EVKLog::Err) << "Connection::OnLiftoffTimer() " << QString(error);
    }
}

void Connection::OnConnected(bool aConnected)
{
    EVKLog(EVKLog::Trc) << "Connection::OnConnected() aConnected=" << (aConnected ? "true" : "false");
    connected = aConnected;
    if (settings[QStringLiteral("port_type")] == QLatin1String("serial") && aConnected) {
        EVKLog(EVKLog::Trc) << "Connection::OnConnected() serial && connected";
        const QString port = settings[QStringLiteral("rs232.port")];
        // Entered before the call below, which then finds this object under the port name instead
        // of building a second one. That call sets the connected state, requests the settings
        // reload and calibrates.
        theConnections[port] = this;
        RegisterDatasource(port, port, true, controllerId, true);
    }
}
