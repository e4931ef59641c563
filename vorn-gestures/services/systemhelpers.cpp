#include "vorn-gestures/services/systemhelpers.h"

#include "platform/commandrunner.h"
#include "platform/displaylist.h"
#include "platform/pathmapper.h"
#include "platform/systemversion.h"
#include "platform/workspace.h"
#include "platform/mackeytable.h"
#include "platform/syntheticinput.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMutex>
#include <QStyleHints>
#include <QXmlStreamReader>
#include <QtDebug>

#include <atomic>
#include <unistd.h>

namespace {
// The interpreter of the inking scripts: Debian has no "python" on the PATH, and a PATH lookup
// would run whatever program of that name comes first.
const QString kPython = QStringLiteral("/usr/bin/python3");

QMutex theResourceMutex;
QString theResourceFolder;

// The top-level dictionary of an XML property list: key to text, for the string values only.
QHash<QString, QString> plistStrings(const QByteArray& xml)
{
    QHash<QString, QString> strings;
    QXmlStreamReader reader(xml);
    int depth = 0;
    QString key;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            // plist > dict > key/value: depth 3 holds the top-level entries.
            if (depth != 3)
                continue;
            const QStringRef element = reader.name();
            if (element == QLatin1String("key")) {
                key = reader.readElementText();
                --depth;
            } else if (element == QLatin1String("string") && !key.isNull()) {
                strings.insert(key, reader.readElementText());
                key.clear();
                --depth;
            } else {
                key = QString(); // a value of another type ends the key
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    if (reader.hasError())
        return {};
    return strings;
}
}

int getOSXMinorVersionNumber()
{
    static std::atomic<int> cached{0};
    int minor = cached.load();
    if (minor == 0) {
        minor = SystemVersion::instance().version().minorVersion();
        cached.store(minor);
    }
    return minor;
}

qint64 currentProcessId()
{
    return qint64(::getpid());
}

qint64 pidForBundleIdentifier(const QString& bundleIdentifier)
{
    const QList<RunningApplication> running = Workspace::instance().runningApplications(bundleIdentifier);
    if (running.size() != 1) {
        qWarning() << "Error: wrong number of processes with bundleId:" << bundleIdentifier
                   << "  Running processes:" << running.size();
        return 0;
    }
    return running.first().pid;
}

qint64 activeApplicationPid()
{
    for (const RunningApplication& application : Workspace::instance().runningApplications()) {
        if (application.active)
            return application.pid;
    }
    return 0;
}

void sendQuitAppleEvent(qint64 pid)
{
    Workspace::instance().sendQuitRequest(pid);
}

void activateThisApplication()
{
    Workspace::instance().activateThisApplication();
}

void bundleIdentifierAndName(QString& bundleIdentifier, QString& name, const QString& bundlePath)
{
    bundleIdentifier = QString();
    name = QString();
    QFile file(QDir(bundlePath).filePath(QStringLiteral("Contents/Info.plist")));
    const QFileInfo info(file);
    if (!info.isFile() || info.size() > kMaxInfoPlistBytes || !file.open(QIODevice::ReadOnly))
        return;
    const QByteArray xml = file.read(kMaxInfoPlistBytes + 1);
    if (xml.size() > kMaxInfoPlistBytes)
        return;
    const QHash<QString, QString> strings = plistStrings(xml);
    bundleIdentifier = strings.value(QStringLiteral("CFBundleIdentifier"));
    for (const char* key : {"CFBundleDisplayName", "CFBundleName"}) {
        const auto found = strings.constFind(QLatin1String(key));
        if (found != strings.constEnd()) {
            name = found.value();
            return;
        }
    }
    name = QFileInfo(QDir::cleanPath(bundlePath)).completeBaseName();
}

double getDoubleClickTime()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0;
    return 0.4;
}

bool isControlKeyDown()
{
    return (SyntheticInput::instance().modifierFlags() & MacKeyTable::Control) != 0;
}

bool isShiftKeyDown()
{
    return (SyntheticInput::instance().modifierFlags() & MacKeyTable::Shift) != 0;
}

void displayBoundsAndPhysicalSize(QRect& bounds, QSizeF& physicalSize, int index)
{
    bounds = QRect();
    physicalSize = QSizeF(-1.0, -1.0);
    const QList<DisplayInfo> displays = DisplayList::instance().displays();
    if (index < 0 || index >= displays.size() || index >= 100)
        return;
    bounds = displays.at(index).geometry;
    physicalSize = displays.at(index).physicalSize;
}

void activeDisplayBounds(QList<QRect>& bounds)
{
    bounds.clear();
    for (const DisplayInfo& display : DisplayList::instance().activeDisplays())
        bounds.append(display.geometry);
}

QString applicationResourcePath(const QString& fileName)
{
    QString folder;
    {
        QMutexLocker lock(&theResourceMutex);
        folder = theResourceFolder;
    }
    // The installer modes run before the application object exists.
    if (folder.isEmpty() && QCoreApplication::instance())
        folder = QCoreApplication::applicationDirPath();
    if (folder.isEmpty())
        folder = QFileInfo(PathMapper::runningExecutable()).path();
    return QDir(folder).filePath(fileName);
}

void setApplicationResourceFolder(const QString& folder)
{
    QMutexLocker lock(&theResourceMutex);
    theResourceFolder = folder;
}

bool runInkingScript(const QString& fileName)
{
    const QString path = applicationResourcePath(fileName);
    if (!QFileInfo(path).isFile()) {
        qWarning() << "Warning: Couldn't find VORN inking python scripts in application bundle.";
        return false;
    }
    return CommandRunner::instance().startDetached(kPython, {QFileInfo(path).absoluteFilePath()});
}

void installInkingPrefPane()
{
    qDebug() << "Inking enabled: this host has no inking preference pane to install";
    runInkingScript(QStringLiteral("installVORNInkingPrefPane.py"));
}

void removeInkingPrefPane()
{
    qDebug() << "Inking disabled: this host has no inking preference pane to remove";
    runInkingScript(QStringLiteral("removeVORNInkingPrefPane.py"));
}
