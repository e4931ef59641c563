// The system features of the primitives: the symbolic hot keys and the executables of Mission
// Control, application windows, Dashboard and Launchpad, show desktop, the desktop switches, look
// up, quitting the front application and opening a file.

#include "vorn-gestures/output/macprimitives.h"

#include "platform/commandrunner.h"
#include "platform/pathmapper.h"
#include "platform/workspace.h"
#include "platform/x11/desktopactions.h"
#include "vorn-gestures/shell/shelldesktop.h"
#include "vorn-gestures/shell/shellprocess.h"

#include <QFileInfo>
#include <QtDebug>

namespace {
const QString kMissionControl = QStringLiteral("32");
const QString kApplicationWindows = QStringLiteral("33");
const QString kShowDesktop = QStringLiteral("36");
const QString kDashboard = QStringLiteral("62");
const QString kLaunchpad = QStringLiteral("160");

const QString kDashboardPath = QStringLiteral("/Applications/Dashboard.app/Contents/MacOS/Dashboard");
const QString kLaunchpadPath = QStringLiteral("/Applications/Launchpad.app/Contents/MacOS/Launchpad");

// The look-up hot key: Command + Control and key code 2.
constexpr int kLookUpKeyCode = 2;
constexpr quint32 kLookUpFlags = 0x140000;

QMap<QString, MacPrimitives::HotKey> defaultHotKeys(int minorVersion)
{
    const bool lion = minorVersion >= 7;
    return {
        {kMissionControl, {lion ? 126 : 101, lion ? MacPrimitives::kControlFlag : 0}},
        {kApplicationWindows, {lion ? 125 : 109, lion ? MacPrimitives::kControlFlag : 0}},
        {kShowDesktop, {103, 0}},
        {kDashboard, {111, 0}},
        {kLaunchpad, {-1, 0}},
    };
}
}

void MacPrimitives::setHotKeySource(HotKeySource source)
{
    QMutexLocker lock(&theMutex);
    theHotKeySource = std::move(source);
    theHotKeysLoaded = false;
}

void MacPrimitives::loadHotKeys()
{
    QMutexLocker lock(&theMutex);
    if (theHotKeysLoaded)
        return;
    theHotKeys = defaultHotKeys(ShellProcess::instance().getOSXMinorVersionNumber());
    QMap<QString, HotKeyPreference> entries;
    if (!theHotKeySource || !theHotKeySource(&entries)) {
        qWarning("Warning: couldn't sync with com.apple.symbolichotkeys.  Expose gestures may not work!");
        return;
    }
    for (auto key = theHotKeys.begin(); key != theHotKeys.end(); ++key) {
        const auto entry = entries.constFind(key.key());
        if (entry == entries.cend())
            continue;
        if (!entry->enabled)
            *key = HotKey{-1, 0};
        else if (entry->hasParameters)
            *key = HotKey{entry->keyCode, quint32(entry->flags)};
    }
    theHotKeysLoaded = true;
}

MacPrimitives::HotKey MacPrimitives::hotKey(const QString& id)
{
    loadHotKeys();
    QMutexLocker lock(&theMutex);
    return theHotKeys.value(id);
}

void MacPrimitives::postHotKey(const HotKey& key)
{
    if (key.keyCode >= 0)
        postSymbolicHotKey(key.keyCode, key.flags);
}

bool MacPrimitives::startExecutable(const QString& path, const QStringList& arguments)
{
    const QString executable = PathMapper::map(path);
    if (!QFileInfo::exists(executable))
        return false;
    CommandRunner::instance().startDetached(executable, arguments);
    return true;
}

QString MacPrimitives::missionControlPath()
{
    QMutexLocker lock(&theMutex);
    if (theMissionControlPath.isEmpty())
        theMissionControlPath = ShellProcess::instance().getOSXMinorVersionNumber() < 7
            ? QStringLiteral("/Applications/Utilities/Expose.app/Contents/MacOS/Expose")
            : QStringLiteral("/Applications/Mission Control.app/Contents/MacOS/Mission Control");
    return theMissionControlPath;
}

void MacPrimitives::showWithExecutable(const QString& hotKeyId, const QStringList& arguments)
{
    if (!startExecutable(missionControlPath(), arguments))
        postHotKey(hotKey(hotKeyId));
}

void MacPrimitives::showMissionControl()
{
    showWithExecutable(kMissionControl, {});
}

void MacPrimitives::showApplicationWindows()
{
    showWithExecutable(kApplicationWindows, {QStringLiteral("2")});
}

void MacPrimitives::showDesktop()
{
    // The desktop's own show-desktop state stands in for Mission Control's; without it, as there.
    if (!DesktopActions::instance().toggleShowingDesktop())
        showWithExecutable(kShowDesktop, {QStringLiteral("1")});
}

void MacPrimitives::showDashboard()
{
    const HotKey key = hotKey(kDashboard);
    if (key.keyCode >= 0)
        postHotKey(key);
    else
        startExecutable(kDashboardPath, {});
}

void MacPrimitives::showLaunchpad()
{
    if (!startExecutable(kLaunchpadPath, {}))
        postHotKey(hotKey(kLaunchpad));
}

void MacPrimitives::lookUpInDictionary()
{
    postSymbolicHotKey(kLookUpKeyCode, kLookUpFlags);
}

void MacPrimitives::quitFrontApplication()
{
    for (const RunningApplication& application : Workspace::instance().runningApplications()) {
        if (application.active) {
            ShellDesktop::instance().sendQuitAppleEvent(application.pid);
            return;
        }
    }
    qDebug("No front application to quit");
}

void MacPrimitives::switchDesktop(int step)
{
    if (!DesktopActions::instance().switchDesktop(step))
        qDebug("No desktop to switch to in that direction");
}

void MacPrimitives::openFile(const QString& path)
{
    QString reason;
    if (!DesktopActions::instance().openFile(path, &reason))
        qWarning().noquote() << "Open file error: Failed to make FSRef for file. Error:" << reason;
}
