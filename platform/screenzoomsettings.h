#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>

// The user's Accessibility zoom settings: the Linux counterpart of the "closeViewZoomMode" and
// "closeViewPanningMode" preferences of the domain "com.apple.universalaccess" and of their
// change notice "UniversalAccessDomainCloseViewSettingsDidChangeNotification". Where the desktop
// has a screen magnifier (ScreenMagnifier) the system implementation answers full-screen zoom
// (mode 0) that pans (panning mode 1) and never notifies; without one it is not available and
// has no keys. Tests put a fake with keys of their choosing in its place and send the notice.
class ScreenZoomSettings
{
public:
    virtual ~ScreenZoomSettings() = default;

    // Whether the desktop has the Accessibility zoom at all.
    virtual bool available();
    // The key's value when it is present and a number; false otherwise.
    virtual bool integerValue(const QString& key, qint64* value);
    // Calls changed with the notice's user info on each change, until removeObserver; one
    // observer at a time.
    virtual void addObserver(std::function<void(const QVariantMap& userInfo)> changed);
    virtual void removeObserver();

    static ScreenZoomSettings& instance();
    // Tests put a fake in place; null restores the system implementation.
    static void setInstance(ScreenZoomSettings* fake);
};
