// The EEPROM calibration start of a connection: at every registration of a device whose
// controller keeps its calibration in an EEPROM, the read status is reset and, when asked for,
// the command-line utility reads the calibration into the device's settings.

#include "vorn/connection.h"

#include "vorn/eepromcalibrationread.h"
#include "vorn/settings.h"
#include "vorn/vorn.h"

#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evklog.h"
#include "platform/pathmapper.h"

void Connection::DoEEEPROMCalibration()
{
    try {
        const QString protocol =
            Settings::GetConnectionSetting(*this, connectionId, QStringLiteral("eeprom.protocol"));
        if (protocol.isEmpty())
            return;
        EVKLog(EVKLog::Trc) << "Connection::DoEEEPROMCalibration() eeprom_protocol=" << protocol;
        const qlonglong id = connectionId.toLongLong();
        _SQL() << "select 1 from vorn_setting where name = 'eeprom.calibration.readstatus' and id_vorn_connection = " << id;
        if (DatabaseRequest(eNoTransaction) == 0) {
            _SQL() << "insert into vorn_setting (name, id_vorn_connection, value, is_int, is_connection_specific) "
                   << "values ('eeprom.calibration.readstatus', " << id << ", '', 1, 1)";
            DatabaseRequest(eNoTransaction);
        }
        _SQL() << "update vorn_setting set value = '0' where name = 'eeprom.calibration.readstatus' and "
               << "id_vorn_connection = " << id;
        DatabaseRequest(eNoTransaction);
        if (Settings::GetConnectionSetting(*this, connectionId, QStringLiteral("eeprom.calibration_on")).toInt() == 0)
            return;
    } catch (const EVKError& error) {
        EVKLog(EVKLog::Err) << "Connection::DoEEEPROMCalibration() device " << connectionId << ": " << QString(error);
        return;
    }
    const QString program = PathMapper::map(VORN::GetVORNUtilsFolder() + QStringLiteral("/vornutils"));
    EVKLog(EVKLog::Trc) << "Connection::DoEEEPROMCalibration() pgm=" << program << " device=" << connectionId;
    EepromCalibrationRead::Start(program, {QStringLiteral("device"), connectionId, QStringLiteral("readeepromcal")});
}
