#include "evk/evkcommon/evkplatform.h"

#include "evk/evkcommon/evkassert.h"
#include "evk/evkcommon/evkhooks.h"
#include "platform/machineid.h"
#include "platform/processtable.h"

#include <QHostInfo>

#include <cstring>

extern char** environ;

namespace {
const char* const kUnavailableFile = "evkcommon/osx/non-qt";
}

QString EVKExpandEnvironmentStrings(const QString& text)
{
    QString result = text;
    // The process environment in the order the system keeps it; each entry works on the result
    // of the previous ones.
    for (char** entry = environ; entry && *entry; ++entry) {
        const QString item = QString::fromLocal8Bit(*entry);
        const int equals = item.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString reference = QLatin1Char('%') + item.left(equals) + QLatin1Char('%');
        result.replace(reference, item.mid(equals + 1), Qt::CaseSensitive);
    }
    result.replace(QLatin1String("%TEMP%"), QLatin1String("/tmp"), Qt::CaseSensitive);
    result.replace(QLatin1String("%temp%"), QLatin1String("/tmp"), Qt::CaseSensitive);
    return result;
}

QString GetComputerKey()
{
    if (!EVKUseExtendedComputerKey())
        return QHostInfo::localHostName();
    // The platform identifier is a C string of at most 511 bytes.
    const QString id = QString::fromLatin1(MachineId::instance().platformUuid().toLatin1().left(511));
    return id.isEmpty() ? QHostInfo::localHostName() : id;
}

void get_platform_uuid(char* buffer, int size)
{
    if (!buffer || size <= 0)
        return;
    const QByteArray id = MachineId::instance().platformUuid().toLatin1();
    const int length = qMin(id.size(), size - 1);
    std::memcpy(buffer, id.constData(), size_t(length));
    buffer[length] = '\0';
}

QString EVKGetUserName()
{
    return EVKExpandEnvironmentStrings(QStringLiteral("%LOGNAME%"));
}

QString EVKGetUserSamCompatibleName()
{
    return EVKExpandEnvironmentStrings(QStringLiteral("OSX\\%LOGNAME%"));
}

bool IsYOXRunningWithPID(int pid)
{
    // One "ps -ax" style line per process: its id and its command line.
    const QString id = QString::number(pid);
    for (const ProcessInfo& process : ProcessTable::instance().processes()) {
        const QString line = QString::number(process.pid) + QLatin1Char(' ') + process.commandLine;
        if (line.contains(QLatin1String("yox")) && line.contains(id))
            return true;
    }
    return false;
}

bool IsWindows64Bit()
{
    return false;
}

bool EVKIsXPRunning()
{
    return false;
}

QString GetMyDocuments()
{
    EVK_ASSERT_AT(false, "GetMyDocuments", kUnavailableFile, 9);
    return QString();
}

void OpenFolderInExplorer(const QString&)
{
    EVK_ASSERT_AT(false, "OpenFolderInExplorer", kUnavailableFile, 15);
}

void OpenFileInExplorer(const QString&)
{
    EVK_ASSERT_AT(false, "OpenFileInExplorer", kUnavailableFile, 21);
}

void EVKIPCArgs(const QString&, int, char**)
{
    EVK_ASSERT_AT(false, "EVKIPCArgs", kUnavailableFile, 153);
}

void RunCommand(const QString&, bool&)
{
    EVK_ASSERT_AT(false, "RunCommand", kUnavailableFile, 159);
}
