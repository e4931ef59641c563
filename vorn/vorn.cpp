#include "vorn/vorn.h"

#include "vorn/clientevents.h"
#include "vorn/connection.h"
#include "vorn/datasource.h"
#include "vorn/settings.h"
#include "vorn/settingsscript.h"

#include "evk/evkcommon/evkassert.h"
#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evkprimarythread.h"
#include "platform/pathmapper.h"
#include "platform/rootownedfile.h"

bool gAutoLogging = false;
VORN* VORN::theInstance = nullptr;

VORN::VORN()
    : QObject(nullptr)
    , EVKSql(EVKNODE(0, QString()))
{
    EVK_ASSERT(EVKIsPrimaryThread());
    theInstance = this;
    Autoload();
}

VORN::~VORN()
{
    if (DataSource::theInstance)
        DataSource::theInstance->Terminate();
    ClientEvents::TerminateAll();
    // Nothing reports to the devices any more.
    Connection::DeleteAll();
    theInstance = nullptr;
}

QString VORN::GetVORNUtilsFolder()
{
    return QStringLiteral("/usr/local/bin");
}

// A failed load is logged and the start goes on: the flag stays unset, so the file is tried
// again at the next start, and a bad file cannot keep the driver from running. The file runs
// with no caller, so it is read only when root owns it and nobody else may write it.
void VORN::Autoload()
{
    if (Settings::GetControllerSetting(*this, QStringLiteral("0"), QStringLiteral("autoload_settings.done")).toInt() != 0)
        return;
    const QString path = Settings::GetControllerSetting(*this, QStringLiteral("0"), QStringLiteral("autoload_settings.path"));
    if (path.isEmpty())
        return;
    QByteArray bytes;
    QString refusal;
    if (!RootOwnedFile::Read(PathMapper::map(path), bytes, refusal)) {
        if (!refusal.isEmpty())
            EVKLog(EVKLog::Err) << "Autoload of " << path << " refused: " << refusal;
        return;
    }
    try {
        SettingsScript::Run(*this, SettingsScript::Statements(SettingsScript::Decode(bytes)),
                            {QStringLiteral("delete from vorn_setting where name = 'autoload_settings.done'"),
                             QStringLiteral("insert into vorn_setting (name,value,id_vorn_controller,is_int) "
                                            "values('autoload_settings.done', 1, 0, 1) ")});
        EVKLog(EVKLog::Dbg) << "Autoload of " << path << " applied";
    } catch (const EVKError& error) {
        EVKLog(EVKLog::Err) << "Autoload of " << path << " failed: " << QString(error);
    }
}
