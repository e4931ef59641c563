#include "appkit/workspace/workspacehelpers.h"

#include "appkit/kit/overlaywindow.h"

#include "platform/commandrunner.h"
#include "platform/displaylist.h"
#include "platform/pathmapper.h"
#include "platform/systemlog.h"
#include "platform/windowproperties.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <QtDebug>

namespace vorntuio {

namespace {

using WP = WindowProperties;
constexpr int kAllSpacesStationary = WP::CanJoinAllSpaces | WP::Stationary;

// Waits while the process of $1 exists, then starts $2: no shell word is made from them.
const QString kRelaunchLoop = QStringLiteral("while kill -0 \"$1\" 2>/dev/null; do sleep 0.5; done; exec \"$2\"");

int firstScreenHeight()
{
    const QList<DisplayInfo> displays = DisplayList::instance().displays();
    if (displays.isEmpty()) {
        qWarning() << "Error: [NSScreen screens] reports no screens! Using focused screen instead...";
        return 0; // the focused screen is one of the list: there is none
    }
    return displays.first().geometry.height();
}

} // namespace

void activateOwnApplication()
{
    Workspace::instance().activateThisApplication();
}

void setDockIconHidden(bool hidden)
{
    const int policy = hidden ? Workspace::Accessory : Workspace::Regular;
    if (Workspace::instance().activationPolicy() != policy)
        Workspace::instance().setActivationPolicy(policy);
}

bool isDockIconHidden()
{
    return Workspace::instance().activationPolicy() == Workspace::Accessory;
}

QString applicationPathForBundleIdentifier(const QString& bundleIdentifier)
{
    if (bundleIdentifier == QLatin1String("com.apple.finder"))
        return QStringLiteral("/System/Library/CoreServices/Finder.app");
    return Workspace::instance().applicationPath(bundleIdentifier);
}

QString frontmostApplicationBundleIdentifier()
{
    for (const RunningApplication& application : Workspace::instance().runningApplications()) {
        if (application.active)
            return application.bundleIdentifier;
    }
    return QString();
}

bool isApplicationRunning(const QString& bundleIdentifier)
{
    return !Workspace::instance().runningApplications(bundleIdentifier).isEmpty();
}

RunningApplication runningApplicationForBundleIdentifier(const QString& bundleIdentifier)
{
    const QList<RunningApplication> running = Workspace::instance().runningApplications(bundleIdentifier);
    if (running.isEmpty())
        return RunningApplication();
    for (const RunningApplication& application : running) {
        if (application.active || running.size() == 1)
            return application;
    }
    SystemLog::instance().write(SystemLog::Warning, QStringLiteral("VORN TUIO"),
                                QStringLiteral("Warning: there is more than one instance of the application '%1', and "
                                               "none of them are frontmost. One will be picked arbitrarily.")
                                    .arg(running.first().name));
    return running.first();
}

qint64 pidOfRunningApplication(const QString& bundleIdentifier)
{
    return runningApplicationForBundleIdentifier(bundleIdentifier).pid;
}

QString localizedNameOfRunningApplication(const QString& bundleIdentifier)
{
    return runningApplicationForBundleIdentifier(bundleIdentifier).name;
}

QString activeApplicationBundleName()
{
    QString name;
    bool found = false;
    for (const RunningApplication& application : Workspace::instance().runningApplications()) {
        if (application.active) {
            // A desktop application has no bundle: its identity names it.
            name = application.bundlePath.isEmpty() ? application.bundleIdentifier
                                                    : QFileInfo(application.bundlePath).fileName();
            found = true;
            break;
        }
    }
    // No active application in the list: the workspace's own answer, empty when none is active.
    if (!found)
        name = Workspace::instance().activeApplicationBundleName();
    if (name.endsWith(QLatin1String(".app")))
        name.chop(4);
    return name;
}

QString sanitizedFileName(const QString& text)
{
    if (text == QLatin1String("."))
        return QStringLiteral("_");
    if (text == QLatin1String(".."))
        return QStringLiteral("__");
    QString name = text;
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char(':'), QLatin1Char('_'));
    return name.left(255);
}

void moveFilesToTrash(const QStringList& paths)
{
    for (const QString& path : paths)
        QFile::moveToTrash(path);
}

void moveApplicationBundleToTrash(const QString& path)
{
    if (!QFile::moveToTrash(path))
        qWarning().noquote() << "Could not move to the trash:" << path;
}

QString applicationsFolderPath()
{
    return QStringLiteral("/Applications");
}

void relaunchApplication()
{
    const QString executable = PathMapper::runningExecutable();
    CommandRunner::instance().startDetached(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), kRelaunchLoop, QStringLiteral("sh"), QString::number(QCoreApplication::applicationPid()),
         executable});
}

void bringWidgetWindowToFront(QWidget* widget)
{
    activateOwnApplication();
    if (!widget)
        return;
    QWidget* window = widget->window();
    window->raise();
    window->activateWindow();
}

void platformSpecificOverlayWindowSetup(QWidget* widget)
{
    vornkit::makeOverlayWindow(widget);
    WindowProperties& properties = WindowProperties::instance();
    properties.setStyleMask(widget, WP::NonactivatingPanel);
    properties.setCollectionBehaviour(widget, kAllSpacesStationary);
    properties.setLevel(widget, WP::ScreenSaverLevel);
    properties.setIgnoresMouseEvents(widget);
    properties.setAnimationBehaviour(widget, WP::NoAnimation);
    properties.unconstrainPosition(widget);
}

void raiseWindow(QWidget* widget, bool screenSaverLevel)
{
    QWidget* window = widget->window();
    window->raise();
    window->activateWindow();
    if (screenSaverLevel)
        WindowProperties::instance().setLevel(window, WP::ScreenSaverLevel);
}

void macosAddChildWindow(QWidget* parent, QWidget* child)
{
    WindowProperties::instance().addChildWindow(parent->window(), child->window());
}

int menuBarHeight()
{
    return 0; // no global menu bar here
}

QRect qRectFromNSRect(const QRectF& rect)
{
    const int left = int(rect.x()), top = int(rect.y());
    return QRect(QPoint(left, top), QPoint(left + int(rect.width()) - 1, top + int(rect.height()) - 1));
}

QRect qRectFromCocoaScreenRect(const QRectF& rect)
{
    const int height = firstScreenHeight();
    const int left = int(rect.x());
    const int top = int(height - rect.y() - rect.height());
    return QRect(QPoint(left, top), QPoint(left + int(rect.width()) - 1, top + int(rect.height()) - 1));
}

DisplayInfo nsScreenContainingPoint(const QPoint& point)
{
    const QList<DisplayInfo> displays = DisplayList::instance().displays();
    for (const DisplayInfo& display : displays) {
        // The display's own frame is in Qt's coordinates here already.
        if (display.geometry.contains(point))
            return display;
    }
    qWarning() << "Warning: Could not find display containing" << point << "so using focused display instead";
    return displays.isEmpty() ? DisplayInfo() : displays.first();
}

QList<QRectF> activeDisplayRects()
{
    QList<QRectF> rects;
    for (const DisplayInfo& display : DisplayList::instance().activeDisplays())
        rects.append(QRectF(display.geometry));
    return rects;
}

} // namespace vorntuio
