// Prints where the daemon looks for what it runs and reads, mapped under this process's root, one
// "name=path" a line: the utility it starts, the watchdog's script and the bootstrap folder.
#include "vorn/vorn.h"
#include "vorn/vorndatabase.h"
#include "vorn/watchdogthread.h"
#include "platform/pathmapper.h"

#include <cstdio>

int main()
{
    const QString lines[] = {
        QStringLiteral("vornutils=") + PathMapper::map(VORN::GetVORNUtilsFolder() + QStringLiteral("/vornutils")),
        QStringLiteral("recover=") + PathMapper::map(QString::fromLatin1(WatchdogThread::kRecoveryScript)),
        QStringLiteral("bootstrap=") + PathMapper::map(kVORNBootstrapFolder),
    };
    for (const QString& line : lines)
        std::printf("%s\n", line.toUtf8().constData());
    return 0;
}
