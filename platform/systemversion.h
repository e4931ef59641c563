#pragma once

#include <QVersionNumber>

// The macOS release the gestures app behaves as: the Linux counterpart of the Gestalt and
// operatingSystemVersion queries, which choose the gesture data, the event generator and the
// Accessibility rules. Linux has no macOS release, so the system implementation answers 10.14.0,
// the newest behaviour the suite builds; tests set others.
class SystemVersion
{
public:
    virtual ~SystemVersion() = default;

    // Major, minor and patch; a null version when the system cannot tell.
    virtual QVersionNumber version() const;

    static SystemVersion& instance();
    // Tests put a fake in place; null restores the system implementation.
    static void setInstance(SystemVersion* fake);
};
