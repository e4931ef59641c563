#include "vorn-gestures/input/profileimport.h"

#include "vorn-gestures/services/gesturedata.h"
#include "vorn-gestures/services/gesturepreferences.h"
#include "appkit/driver/driverhelpers.h"
#include "vorn-gestures/shell/shellpreferences.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <QThread>
#include <QtDebug>

#include <map>

namespace {
// Warnings shown one by one for a file; the rest are counted, so that a hostile file cannot
// flood the log with a line each.
const int kShownWarnings = 20;

class Warnings
{
public:
    ~Warnings()
    {
        if (theCount > kShownWarnings)
            qWarning().noquote() << QStringLiteral("%1 more problems of the profile not shown").arg(theCount - kShownWarnings);
    }

    // Whether the next warning is shown; false once kShownWarnings have been.
    bool show() { return ++theCount <= kShownWarnings; }

private:
    int theCount = 0;
};

// The section a header names: 0 for the global settings, a device handle, or -1 when unsupported.
int sectionOf(const QString& header, Warnings& warnings)
{
    QString name = header;
    name.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    const QStringList parts = name.split(QLatin1Char('\\'));
    if ((parts.size() == 2 || parts.size() == 3) && parts.at(0) == QLatin1String("vorn")
        && parts.at(1) == QLatin1String("parameters")) {
        bool number = true;
        const int handle = parts.size() == 2 ? 0 : parts.at(2).toInt(&number);
        // A device handle is 8 bits: anything else would name another device, or the global scope.
        if (number && handle >= 0 && handle <= 255)
            return handle;
    }
    if (warnings.show())
        qWarning().noquote() << "Section not supported: " + name;
    return -1;
}

// A line as the file holds it: blanks around it removed, up to its first NUL, read as Latin-1,
// without carriage returns and line feeds.
QString cleanLine(QByteArray line)
{
    line = line.trimmed();
    const int nul = line.indexOf('\0');
    if (nul >= 0)
        line.truncate(nul);
    QString text = QString::fromLatin1(line);
    text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    return text;
}

// What a profile may set: the names the profile writer writes, lower-cased. Only the gestures
// app's own preferences may come from a file any user may hand in, never the driver's other
// settings (device, calibration and path settings).
QSet<QString> knownNames()
{
    QSet<QString> names;
    const QStringList gestures = gestureNames();
    for (const QString& gesture : gestures) {
        names.insert(gestureActionKey(gesture).toLower());
        for (const QString& option : actionOptionNames())
            names.insert(actionOptionKey(gesture, option).toLower());
    }
    for (const QString& preference : defaultPreferenceNames())
        names.insert((QStringLiteral("gesture ") + preference).toLower());
    return names;
}

// The file's lines in order, each (section, lower-cased name) once with its last value, and at
// most as many as the gesture data has names.
class SettingsCollector
{
public:
    explicit SettingsCollector(Warnings& warnings)
        : theKnown(knownNames())
        , theWarnings(warnings)
    {
    }

    void add(int section, const QString& key, const QString& value)
    {
        if (section < 0) {
            if (theWarnings.show())
                qWarning().noquote() << "Ignoring setting outside a supported section: " + key;
            return;
        }
        if (!theKnown.contains(key.toLower())) {
            if (theWarnings.show())
                qWarning().noquote() << "Ignoring setting that is not a gesture preference: " + key;
            return;
        }
        const auto slot = std::make_pair(section, key.toLower());
        const auto found = theIndex.find(slot);
        if (found != theIndex.end()) {
            theSettings[found->second].value = value;
            return;
        }
        if (theSettings.size() >= size_t(theKnown.size())) {
            ++theDropped;
            return;
        }
        theIndex[slot] = theSettings.size();
        theSettings.push_back({static_cast<unsigned char>(section), key, value});
    }

    ProfileSettings take()
    {
        if (theDropped > 0)
            qWarning().noquote() << QStringLiteral("Ignoring %1 further settings: a profile sets at most the %2 "
                                                   "names of the gesture data")
                                        .arg(theDropped)
                                        .arg(theKnown.size());
        return std::move(theSettings);
    }

private:
    const QSet<QString> theKnown;
    Warnings& theWarnings;
    std::map<std::pair<int, QString>, size_t> theIndex;
    ProfileSettings theSettings;
    int theDropped = 0;
};

void writeSetting(const ProfileSetting& setting, Warnings& warnings)
{
    const QString& key = setting.key;
    const QString& value = setting.value;
    if (value.startsWith(QLatin1String("0x"))) {
        bool number = false;
        const qlonglong parsed = value.toLongLong(&number, 16);
        if (!number) {
            if (warnings.show())
                qWarning() << "Error: setting" << key << "has invalid integer value:" << value;
            return;
        }
        if (!vornSetSettingAsInt(setting.section, key, int(qint32(parsed))) && warnings.show())
            qWarning() << "Error updating setting. Section:" << setting.section << ", key:" << key
                       << ", value:" << int(parsed);
        return;
    }
    if (!vornSetSetting(setting.section, key, value) && warnings.show())
        qWarning() << "Error updating setting. Section:" << setting.section << ", key:" << key << ", value:" << value;
}
}

bool readProfileFile(const QString& path, ProfileSettings& settings)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        qWarning().noquote() << "File not found: " + path;
        return false;
    }
    QFile file(path);
    if (!info.isFile() || info.size() > kMaxProfileBytes || !file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Unable to open: " + path;
        return false;
    }
    // Read whole, within the bound: a file that grows meanwhile is not followed.
    const QByteArray content = file.read(kMaxProfileBytes + 1);
    if (content.size() > kMaxProfileBytes) {
        qWarning().noquote() << "Unable to open: " + path;
        return false;
    }
    Warnings warnings;
    SettingsCollector collector(warnings);
    int section = -1;
    for (const QByteArray& raw : content.split('\n')) {
        const QString line = cleanLine(raw);
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            section = sectionOf(line, warnings);
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals < 0) {
            if (warnings.show())
                qWarning().noquote() << "Ignoring line with syntax error: " + line;
            continue;
        }
        collector.add(section, line.left(equals), line.mid(equals + 1));
    }
    settings = collector.take();
    return true;
}

void writeProfileSettings(const ProfileSettings& settings)
{
    Warnings warnings;
    for (const ProfileSetting& setting : settings)
        writeSetting(setting, warnings);
}

int importProfileFile(const QString& path)
{
    ProfileSettings settings;
    if (!readProfileFile(path, settings))
        return -1;
    writeProfileSettings(settings);
    ShellPreferences::instance().clearCaches();
    return 0;
}

ProfileImportJob::ProfileImportJob(const QString& path, QObject* parent)
    : QObject(parent)
    , thePath(path)
{
}

ProfileImportJob::~ProfileImportJob()
{
    if (theThread)
        theThread->wait();
}

void ProfileImportJob::start()
{
    if (theThread)
        return;
    const QString path = thePath;
    theThread.reset(QThread::create([this, path] {
        ProfileSettings settings;
        const int result = readProfileFile(path, settings) ? 0 : -1;
        writeProfileSettings(settings);
        // Queued: it arrives on the job's thread, after the writes.
        QMetaObject::invokeMethod(this, [this, result] {
            theDone = true;
            emit finished(result);
        }, Qt::QueuedConnection);
    }));
    theThread->start();
}
