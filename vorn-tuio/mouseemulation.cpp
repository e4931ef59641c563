#include "vorn-tuio/mouseemulation.h"

#include "appkit/cursorhiding/cursorhiding.h"
#include "appkit/workspace/workspacehelpers.h"
#include "vorn-tuio/driverdevices.h"
#include "vorn-tuio/touchrouting.h"
#include "vorn-tuio/tuiocore.h"
#include "vorn-tuio/tuioprefs.h"
#include "vorn-tuio/tuiosystem.h"

#include "vornapi.h"

#include <QDebug>

#include <algorithm>

namespace vorntuio {

MouseEmulation::MouseEmulation(TuioCore& core)
    : theCore(core)
    , theMutex(core.workerMutex())
{
}

bool MouseEmulation::setMouseEmulation(bool on)
{
    const QList<unsigned char> devices = getDeviceList();
    bool taken = !devices.isEmpty();
    for (unsigned char handle : devices)
        taken = HXApiMousePortInterfaceEnable(handle, on ? 1 : 0) != 0 && taken;
    QMutexLocker lock(&theMutex);
    theDelivered = taken ? std::optional<bool>(on) : std::nullopt;
    return taken;
}

bool MouseEmulation::wantedMouseEmulation() const
{
    QMutexLocker lock(&theMutex);
    if (!theActivated)
        return true;
    if (!theAllReasonsActive || theExceptions.contains(theFrontApplication))
        return false;
    return theMouseEmulation;
}

void MouseEmulation::applyMouseEmulation()
{
    if (isGesturesAppRunning()) {
        QMutexLocker lock(&theMutex);
        theDelivered.reset();
        return;
    }
    setMouseEmulation(wantedMouseEmulation());
}

void MouseEmulation::loadMouseEmulationSettings()
{
    const QStringList exceptions = getPref(kTuioNoMouseApps, PrefTypeList, 0).toStringList();
    const bool mouseEmulation = getPref(kTuioMouseEmulation, PrefTypeBool, 0).toBool();
    const bool hideCursor = getPref(kTuioHideCursor, PrefTypeBool, 0).toBool();
    {
        QMutexLocker lock(&theMutex);
        theExceptions = exceptions;
        theMouseEmulation = mouseEmulation;
        theHideCursor = hideCursor;
    }
    applyMouseEmulation();
}

QString MouseEmulation::stripExeSuffix(const QString& name)
{
    return name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive) ? name.left(name.size() - 4) : name;
}

void MouseEmulation::checkFrontProcessChanged()
{
    const QString name = activeApplicationBundleName();
    bool changed = false;
    bool stale = false;
    {
        QMutexLocker lock(&theMutex);
        changed = name != theLastFrontName;
        theLastFrontName = name;
        stale = !changed && theDelivered != wantedMouseEmulation();
    }
    if (changed)
        frontProcessChanged(name);
    else if (stale)
        applyMouseEmulation();
}

void MouseEmulation::frontProcessChanged(const QString& name)
{
    {
        QMutexLocker lock(&theMutex);
        theFrontApplication = stripExeSuffix(name);
    }
    applyMouseEmulation();
}

void MouseEmulation::setActivationReason(const char* name, bool value)
{
    {
        QMutexLocker lock(&theMutex);
        theReasons.insert(QString::fromLatin1(name), value);
        theAllReasonsActive = std::all_of(theReasons.cbegin(), theReasons.cend(), [](bool active) { return active; });
        if (!theAllReasonsActive)
            theCore.routing().releaseAllContacts();
    }
    applyMouseEmulation();
}

void MouseEmulation::activateApp()
{
    qDebug() << "Activating...";
    setActivationReason("activate", true);
    theCore.routing().startTUIOServers();
    {
        QMutexLocker lock(&theMutex);
        theActivated = true;
    }
    applyMouseEmulation();
}

void MouseEmulation::deactivateApp()
{
    qDebug() << "Deactivating...";
    setActivationReason("activate", false);
    theCore.routing().stopTUIOServers();
    bool hideCursor = false;
    {
        QMutexLocker lock(&theMutex);
        theActivated = false;
        hideCursor = theHideCursor;
    }
    applyMouseEmulation();
    if (hideCursor)
        showCursor();
}

void MouseEmulation::applySettingsAfterDialog()
{
    theCore.routing().stopTUIOServers();
    loadMouseEmulationSettings();
    applyMouseEmulation();
    if (!hidesCursor())
        showCursor();
    theCore.routing().startTUIOServers();
}

bool MouseEmulation::allReasonsActive() const
{
    QMutexLocker lock(&theMutex);
    return theAllReasonsActive;
}

bool MouseEmulation::hidesCursor() const
{
    QMutexLocker lock(&theMutex);
    return theHideCursor;
}

} // namespace vorntuio
