// The device verbs: handles and their positions, device rows added and deleted, the state a
// connection knows, and calibration requests for the tray agent. All run on the primary
// thread. Handles and controller ids reach SQL only as parsed integers.

#include "vorn/vornmessagedispatcher.h"

#include "vorn/clientevents.h"
#include "vorn/connection.h"
#include "vorn/datasource.h"

#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evkparsedargs.h"

#include <cstring>

namespace {
const QString kIgnore = QStringLiteral("<ignore>");

Connection* DeviceOf(const EVKParsedArgs& args)
{
    Connection* device = Connection::GetConnection(args.NamedScalar(QStringLiteral("id"), false));
    if (!device)
        EVKThrow(QObject::tr("Device not found"));
    return device;
}
}

void VORNMessageDispatcher::GetMaxZ(const EVKParsedArgs& args)
{
    EVKArgs::MakeArg(SQLResult(), QStringLiteral("maxz"), QString::number(DeviceOf(args)->GetMaxZ()));
}

void VORNMessageDispatcher::DisplayChange(const EVKParsedArgs&)
{
}

void VORNMessageDispatcher::DeleteDevice(const EVKParsedArgs& args)
{
    const QString& device = args.NamedScalar(QStringLiteral("device"), false);
    qlonglong id = 0;
    if (!EVKSql::ParseId(device, id))
        EVKThrow(tr("Invalid handle"));
    _SQL() << "select id from vorn_connection where id = " << id;
    if (DatabaseRequest(eNoTransaction) == 0)
        EVKThrow(tr("Invalid handle"));
    // A failure rolls both deletions back and leaves the connection in place.
    _SQL() << "delete from vorn_connection where id = " << id;
    DatabaseRequest(eBeginTransaction);
    _SQL() << "delete from vorn_setting where id_vorn_connection = " << id;
    DatabaseRequest(eCommitTransaction);
    Connection::Delete(QString::number(id));
}

void VORNMessageDispatcher::GetUsbInfo(const EVKParsedArgs& args)
{
    EVKArgs::MakeArg(SQLResult(), QStringLiteral("manufacturer"), DeviceOf(args)->Manufacturer());
}

void VORNMessageDispatcher::AddDevice(const EVKParsedArgs& args)
{
    const QString& controller = args.NamedScalar(QStringLiteral("controller"), false);
    const QString& name = args.NamedScalar(QStringLiteral("name"), false);
    qlonglong id = 0;
    bool exists = false;
    if (EVKSql::ParseId(controller, id) && id != 0) {
        _SQL() << "select 1 from vorn_setting where id_vorn_controller = " << id << " limit 1";
        exists = DatabaseRequest(eNoTransaction) > 0;
    }
    if (!exists)
        EVKThrow(tr("Controller %1 does not exist").arg(controller));

    auto* device = new Connection(kIgnore, kIgnore, true, QString::number(id), name);
    // Under a key of its own: devices added through the API all have the bind key "<ignore>".
    Connection::AddAlias(kIgnore + QLatin1Char(':') + device->ConnectionId(), device);
    EVKArgs::MakeArg(SQLResult(), QStringLiteral("newhandle"), device->ConnectionId());
    if (device->IsVirtual())
        DataSource::StartTestTimer();
}

std::vector<QString> VORNMessageDispatcher::DeviceHandles()
{
    DatabaseRequest(QStringLiteral("select id from vorn_connection order by id"), eNoTransaction);
    std::vector<QString> ids;
    EVKArgs::NamedArg(SQLResult(), QStringLiteral("id"), ids);
    return ids;
}

void VORNMessageDispatcher::GetRelativeDevice(const EVKParsedArgs& args)
{
    const int index = args.NamedScalar(QStringLiteral("index"), false).toInt();
    const std::vector<QString> ids = DeviceHandles();
    // Out of range is no failure: the reply says so.
    if (index >= 0 && size_t(index) < ids.size())
        EVKArgs::MakeArg(SQLResult(), QStringLiteral("handle"), ids[size_t(index)]);
    else
        EVKArgs::MakeArg(SQLResult(), QStringLiteral("error"), QStringLiteral("Invalid index"));
}

void VORNMessageDispatcher::GetRelativeDeviceFromHandle(const EVKParsedArgs& args)
{
    const int handle = args.NamedScalar(QStringLiteral("handle"), false).toInt();
    const std::vector<QString> ids = DeviceHandles();
    for (size_t i = 0; i < ids.size(); ++i) {
        if (ids[i].toInt() == handle) {
            EVKArgs::MakeArg(SQLResult(), QStringLiteral("index"), QString::number(i));
            return;
        }
    }
    EVKThrow(tr("Invalid handle"));
}

void VORNMessageDispatcher::IsDeviceConnected(const EVKParsedArgs& args)
{
    EVKArgs::MakeBoolArg(SQLResult(), QStringLiteral("connected"),
                         Connection::IsConnected(args.NamedScalar(QStringLiteral("id"), false)));
}

void VORNMessageDispatcher::Calibrate(const EVKParsedArgs& args)
{
    const int id = args.NamedScalar(QStringLiteral("id"), false).toInt();
    const int toolbar = args.NamedScalar(QStringLiteral("toolbar"), false).toInt();
    QString mode = args.NamedScalar(QStringLiteral("calmode"), false);
    if (mode == QLatin1String("configure"))
        mode = QStringLiteral("o");
    _PointerEvent event;
    std::memset(&event, 0, sizeof event);
    event.type = _EventTypeConfiguration;
    event._pe._configEvent.subKind = _ConfigCalibrate;
    event._pe._configEvent.calDevice = id;
    event._pe._configEvent.calToolbar = toolbar;
    event._pe._configEvent.calMode = mode.isEmpty() ? 0 : static_cast<signed char>(mode.at(0).toLatin1());
    ClientEvents::PostEvent(event);
}
