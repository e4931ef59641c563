#include "evk/evkcommon/evktempfile.h"

#include "evk/evkcommon/evkdatastore.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evkplatform.h"
#include "evk/evkcommon/evksettings.h"
#include "platform/processtable.h"

#include <QDate>
#include <QDir>
#include <QMutex>
#include <QTemporaryDir>

QTemporaryDir* EVKTempFile::theTempFolder = nullptr;
quint32 EVKTempFile::theNextFileNumber = 1;

namespace {
// Guards the folder and the file number: files are made on socket threads.
QMutex theMutex;

const int kDatedTail = 15;
const int kDateLength = 8;

QString newFilePath()
{
    QMutexLocker lock(&theMutex);
    if (!EVKTempFile::theTempFolder) {
        EVKTempFile::HousekeepOld();
        auto* folder = new QTemporaryDir(QDir::tempPath() + QLatin1Char('/') + _EVKGetProgramName() +
                                         QStringLiteral("-XXXXXX"));
        if (!folder->isValid()) {
            EVKLog(EVKLog::Err) << "Cannot create the temporary folder: " << folder->errorString();
            delete folder;
            return QString();
        }
        EVKTempFile::theTempFolder = folder;
    }
    const quint32 number = EVKTempFile::theNextFileNumber++;
    return ConcatNativePath(EVKTempFile::theTempFolder->path(), QString::number(number, 16) + QStringLiteral(".tmp"));
}

QString salvageFolder()
{
    const QString folder = EVKSettings::GetSetting(QStringLiteral("pov"), QStringLiteral("salvagefolder"),
                                                   ConcatNativePath(EVKDataStore(), QStringLiteral("salvage")));
    return EVKExpandEnvironmentStrings(folder);
}
}

EVKTempFile::EVKTempFile()
    : theFilePath(newFilePath())
{
    setFileName(theFilePath);
}

EVKTempFile::~EVKTempFile()
{
    if (isOpen())
        close();
    if (!theFilePath.isEmpty())
        QFile::remove(theFilePath); // a file never created fails silently
}

bool EVKTempFile::open(OpenMode mode)
{
    return QFile::open(mode);
}

// Joins with backslashes, so where "/" is the only separator the paths name nothing and no
// folder is removed. That is the safe side: IsFirstRunningInstance cannot tell that another
// instance (or another program with the same base name, such as every client of the library)
// still uses its folder.
void EVKTempFile::HousekeepOld()
{
    if (!IsFirstRunningInstance())
        return;
    const QDir temp(EVKExpandEnvironmentStrings(QStringLiteral("%TEMP%")));
    const QStringList folders = temp.entryList({_EVKGetProgramName() + QStringLiteral("-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : folders) {
        const QString folder = ConcatExternalPath(temp.path(), name);
        const QDir old(folder);
        for (const QString& file : old.entryList(QDir::Files))
            QFile::remove(ConcatExternalPath(folder, file));
        QDir().rmdir(folder);
    }
    theTempFolder = nullptr;
}

void EVKTempFile::housekeep()
{
    QMutexLocker lock(&theMutex);
    delete theTempFolder; // removes the folder and its files
    theTempFolder = nullptr;
}

void EVKTempFile::HousekeepSalvage()
{
    const QDir folder(salvageFolder());
    const int days = EVKSettings::GetSetting(QStringLiteral("pov"), QStringLiteral("salvagehousekeepdays"), 30);
    if (!folder.exists())
        return;
    const QDate oldest = QDate::currentDate().addDays(-days);
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
        const QDate date = QDate::fromString(name.right(kDatedTail).left(kDateLength), QStringLiteral("yyyyMMdd"));
        if (date.isValid() && date < oldest)
            QFile::remove(folder.filePath(name));
    }
}

bool EVKTempFile::IsFirstRunningInstance()
{
    // One "ps -ax" style line per process: its id and its command line.
    const QString name = _EVKGetProgramNameBase();
    for (const ProcessInfo& process : ProcessTable::instance().processes()) {
        if (QString::number(process.pid) + QLatin1Char(' ') + process.commandLine == name)
            return false;
    }
    return true;
}

QString ConcatExternalPath(const QString& first, const QString& second)
{
    if (first.isEmpty() || first.endsWith(QLatin1Char('/')) || first.endsWith(QLatin1Char('\\')))
        return first + second;
    return first + QLatin1Char('\\') + second;
}
