#include "evk/evkcommon/evksettings.h"

#include "evk/evkcommon/evkassert.h"
#include "evk/evkcommon/evkdatastore.h"
#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evkhooks.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evklog.h"
#include "platform/pathmapper.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>

#include <cstdio>
#include <memory>

bool EVKSettings::initDone = false;
QString EVKSettings::theSettingsFile;
QString EVKSettings::theApplicationFolder;
QString EVKSettings::theApplicationFileName;
QString EVKSettings::theServerInfo;
QDateTime EVKSettings::theStartupTime;

namespace {
const QString kIniGroupRedirected = QStringLiteral("evk");

bool isReadableFile(const QString& path)
{
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

// Programs that may read settings before Init, and get the defaults.
bool toleratesEarlyRead()
{
    static const QSet<QString> names = {QStringLiteral("povs.exe"), QStringLiteral("povs"), QStringLiteral("test"),
                                        QStringLiteral("test.exe")};
    return names.contains(EVKSettings::theApplicationFileName);
}

QString statusText(QSettings::Status status)
{
    return status == QSettings::FormatError ? QStringLiteral("it is not a valid ini file")
                                            : QStringLiteral("it cannot be read");
}

// One warning per file: a broken ini file is reported, and every read falls back to its default.
void warnUnusable(const QString& path, QSettings::Status status)
{
    static QMutex mutex;
    static QSet<QString> reported;
    QMutexLocker lock(&mutex);
    if (reported.contains(path))
        return;
    reported.insert(path);
    qWarning("Settings file %s is not used, %s: every setting takes its default",
             qPrintable(path), qPrintable(statusText(status)));
}

// Qt parses a file once and then serves it from its cache while its size and time stay the same,
// reporting no error for the cached copy. So a file seen broken stays broken until it changes.
class BrokenFiles
{
public:
    QSettings::Status status(const QSettings& settings)
    {
        const QFileInfo file(settings.fileName());
        const Stamp stamp{file.lastModified(), file.size()};
        QMutexLocker lock(&theMutex);
        if (settings.status() != QSettings::NoError) {
            theFiles[settings.fileName()] = {stamp, settings.status()};
            return settings.status();
        }
        const auto found = theFiles.find(settings.fileName());
        if (found == theFiles.end())
            return QSettings::NoError;
        if (found->stamp == stamp)
            return found->status;
        theFiles.erase(found);
        return QSettings::NoError;
    }

private:
    struct Stamp
    {
        QDateTime modified;
        qint64 size;
        bool operator==(const Stamp& other) const { return modified == other.modified && size == other.size; }
    };
    struct Entry
    {
        Stamp stamp;
        QSettings::Status status;
    };
    QMutex theMutex;
    QHash<QString, Entry> theFiles;
};

BrokenFiles& brokenFiles()
{
    static BrokenFiles files;
    return files;
}

// The ini file opened, with its usable state.
std::unique_ptr<QSettings> openIni(QSettings::Status& status)
{
    auto ini = std::make_unique<QSettings>(EVKSettings::theSettingsFile, QSettings::IniFormat);
    status = brokenFiles().status(*ini);
    return ini;
}

// The ini file, or null when it exists but cannot be used.
std::unique_ptr<QSettings> openIniForReading()
{
    QSettings::Status status;
    std::unique_ptr<QSettings> ini = openIni(status);
    if (status != QSettings::NoError) {
        warnUnusable(EVKSettings::theSettingsFile, status);
        return nullptr;
    }
    return ini;
}

QString readGroup(const QString& group)
{
    if (evkIniName == QLatin1String("vorn") && group == kIniGroupRedirected)
        return QStringLiteral("vorn");
    return group;
}

// The stored text of group/key; a null QString when the key is absent or the file unusable.
QString readValue(const QString& group, const QString& key)
{
    if (!EVKSettings::initDone) {
        EVK_ASSERT(toleratesEarlyRead());
        return QString();
    }
    std::unique_ptr<QSettings> ini = openIniForReading();
    if (!ini)
        return QString();
    ini->beginGroup(readGroup(group));
    if (!ini->contains(key))
        return QString();
    const QVariant value = ini->value(key);
    // An unquoted value with commas reads as a list: keep the text.
    if (value.type() == QVariant::StringList)
        return value.toStringList().join(QLatin1Char(','));
    const QString text = value.toString();
    return text.isNull() ? QStringLiteral("") : text;
}

void writeValue(const QString& path, const QString& value)
{
    QSettings::Status status;
    std::unique_ptr<QSettings> ini = openIni(status);
    if (status != QSettings::NoError)
        EVKThrow(QStringLiteral("Cannot write setting %1: settings file %2 is not used, %3")
                     .arg(path, EVKSettings::theSettingsFile, statusText(status)));
    ini->setValue(path, value);
    ini->sync();
    if (ini->status() != QSettings::NoError)
        EVKThrow(QStringLiteral("Cannot write setting %1 to %2").arg(path, EVKSettings::theSettingsFile));
}
}

EVKSettings::EVKSettings()
    : QSettings(QSettings::NativeFormat, QSettings::UserScope, OurCompany(), OurProduct())
{
}

EVKSettings::~EVKSettings() = default;

void EVKSettings::Init()
{
    initDone = true;
    if (theStartupTime.isNull())
        theStartupTime = QDateTime::currentDateTime();

    const QString iniFile = evkIniName + QStringLiteral(".ini");
    // An empty application folder puts the first candidate at the root of the file system.
    const QString besideProgram = theApplicationFolder.isEmpty()
                                      ? PathMapper::map(QLatin1Char('/') + iniFile)
                                      : theApplicationFolder + QLatin1Char('/') + iniFile;
    const int lastSlash = theApplicationFolder.lastIndexOf(QLatin1Char('/'));
    const QString hidden = lastSlash >= 0 ? theApplicationFolder.left(lastSlash) + QStringLiteral("/.") + iniFile : QString();

    if (isReadableFile(besideProgram))
        theSettingsFile = besideProgram;
    else if (!hidden.isEmpty() && isReadableFile(hidden))
        theSettingsFile = hidden;
    else
        theSettingsFile = ConcatNativePath(EVKDataRoot(), EVKGetDataFolder()) + QLatin1Char('/') + iniFile;

    // The file must be chosen before the first line: building it initialises the log.
    EVKLog(EVKLog::Dbg) << "Using settings from " << theSettingsFile;

    QSettings::Status status;
    openIni(status);
    if (status != QSettings::NoError)
        EVKLog(EVKLog::Err | EVKLog::Always) << "Settings file " << theSettingsFile << " is not used, " << statusText(status)
                                             << ": every setting takes its default";

    theServerInfo = GetSetting(QStringLiteral("evk"), QStringLiteral("serverinfo"), QString());
}

QString EVKSettings::GetSetting(const QString& group, const QString& key, const QString& defaultValue)
{
    const QString value = readValue(group, key);
    return value.isNull() ? defaultValue : value;
}

int EVKSettings::GetSetting(const QString& group, const QString& key, int defaultValue)
{
    const QString value = readValue(group, key);
    return value.isNull() ? defaultValue : value.toInt();
}

void EVKSettings::SetSetting(const QString& group, const QString& key, const QString& value)
{
    if (!initDone) {
        EVK_ASSERT(theApplicationFileName == QLatin1String("povs.exe"));
        return;
    }
    writeValue(group + QLatin1Char('/') + key, value);
}

QString EVKSettings::GetUserSetting(const QString& key, const QString& defaultValue)
{
    return GetSetting(QStringLiteral("user"), key + QLatin1Char('/') + key, defaultValue);
}

int EVKSettings::GetUserSetting(const QString&, int)
{
    return 0;
}

void EVKSettings::SetUserSetting(const QString& key, const QString& value)
{
    SetSetting(QStringLiteral("user"), key + QLatin1Char('/') + key, value);
}

void EVKSettings::SetApplicationFolderPath(int argc, char** argv)
{
    if (QCoreApplication::instance()) {
        theApplicationFolder = QCoreApplication::applicationDirPath();
        theApplicationFileName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        return;
    }
    int count = argc;
    QCoreApplication temporary(count, argv);
    theApplicationFolder = QCoreApplication::applicationDirPath();
    theApplicationFileName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

QString EVKSettings::GetApplicationBaseName()
{
    QString base;
    QString extension;
    SplitName(theApplicationFileName, base, extension);
    return base;
}

QString EVKSettings::MakeFilePath(const QString& path)
{
    QString result = path;
    result.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const bool network = result.length() >= 3 && result.startsWith(QLatin1String("\\\\"));
    if (network)
        result.remove(0, 2);
    result.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    if (network)
        result.prepend(QLatin1String("\\\\"));
    return result;
}

QString EVKSettings::MakeSaveFilePath(const QString& path)
{
    return MakeFilePath(path.toLower());
}

void SplitName(const QString& name, QString& base, QString& extension)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        base = name;
        extension.clear();
        return;
    }
    base = name.left(dot);
    extension = name.mid(dot + 1);
}
