#include "vorn/kextloader.h"

#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evksettings.h"
#include "platform/commandrunner.h"
#include "platform/pathmapper.h"

int KextLoader::theTimeoutMs = 60000;

int KextLoader::Load(const QString& kextPath)
{
    const QString program = EVKSettings::GetSetting(QStringLiteral("vorn"), QStringLiteral("kextload"), QString());
    if (program.isEmpty()) {
        EVKLog(EVKLog::Dbg) << "kextload " << kextPath << ": no command configured, nothing run";
        return 0;
    }
    const CommandResult result = CommandRunner::instance().run(program, {PathMapper::map(kextPath)}, theTimeoutMs);
    if (result.outcome != CommandResult::Finished) {
        EVKLog(EVKLog::Err) << "kextload " << program << " did not finish";
        return -1;
    }
    EVKLog(EVKLog::Dbg) << "kextload " << program << " exit code " << result.exitCode;
    return result.exitCode;
}
