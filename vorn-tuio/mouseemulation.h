#pragma once

#include <QMap>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

#include <optional>

namespace vorntuio {

class TuioCore;

// The driver's posting of touches as mouse events, switched per setting, per front application
// and by whether this user's session is the active one; the app's activation, which starts and
// stops the TUIO servers; the cursor-hiding switch. The state is only touched with the worker
// mutex held; the driver is called without it. Left alone while the gestures app runs.
class MouseEmulation
{
public:
    explicit MouseEmulation(TuioCore& core);

    // HXApiMousePortInterfaceEnable for every device the driver knows; true when every one took
    // it (false when the driver named none).
    bool setMouseEmulation(bool on);
    // On while deactivated; off while a reason is inactive or the front application is an
    // exception; else as "tuio mouse emulation" says. Nothing while the gestures app runs.
    void applyMouseEmulation();
    void loadMouseEmulationSettings();
    // The name without a trailing ".exe" in any letter case.
    static QString stripExeSuffix(const QString& name);
    // The front-application check of the main widget's timer; it also delivers again what the
    // devices have not taken (a busy driver, no device named yet, the gestures app gone).
    void checkFrontProcessChanged();
    void frontProcessChanged(const QString& name);
    void setActivationReason(const char* name, bool value);
    void activateApp();
    void deactivateApp();
    // What accepting the settings dialog restarts: servers and mouse emulation.
    void applySettingsAfterDialog();

    bool allReasonsActive() const;
    bool hidesCursor() const;

private:
    // What applyMouseEmulation decides, the state read under the mutex.
    bool wantedMouseEmulation() const;

    TuioCore& theCore;
    QRecursiveMutex& theMutex;
    QStringList theExceptions;
    bool theMouseEmulation = true;
    bool theHideCursor = false;
    bool theActivated = true;
    bool theAllReasonsActive = true;
    QMap<QString, bool> theReasons;
    QString theFrontApplication;
    QString theLastFrontName;
    // The state every device last took; none after a delivery that failed or while the gestures
    // app stood in.
    std::optional<bool> theDelivered;
};

} // namespace vorntuio
