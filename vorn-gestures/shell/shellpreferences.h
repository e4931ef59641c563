#pragma once

// The shell's preferences: a cache of the driver's global settings over the built-in gesture data,
// and the names and application lists that come with them.

#include "vorn-gestures/recognition/vector2d.h"
#include "vorn-gestures/shell/hxpreftype.h"
#include "vorn-gestures/shell/shellpart.h"

#include <QString>
#include <QVariant>

enum OnScreenKeyboardType {
    OnScreenKeyboardViewer = 0,
    OnScreenKeyboardKeyUp = 1,
    OnScreenKeyboardAccessibility = 2,
};

class ShellPreferences : public ShellPart<ShellPreferences>
{
public:
    virtual ~ShellPreferences() = default;

    // The setting "gesture " + name, typed; its default from the gesture data's "defaults".
    virtual QVariant getGesturePreference(const char* name, HXPrefType type) = 0;
    // A setting read by its full name: "true"/"false" or an integer (non-zero is true); the
    // default when it is absent or empty.
    virtual bool getBooleanPreference(const QString& key, bool defaultValue) = 0;
    virtual int getIntegerPreference(const QString& key, int defaultValue) = 0;
    virtual QString getStringPreference(const QString& key, const QString& defaultValue) = 0;
    // The setting "gesture action option " + the gesture's display name + " " + option; an
    // invalid default means the gesture's option default, else the option's built-in one.
    virtual QVariant getActionOptionPreference(const QString& gesture, const QString& option, HXPrefType type,
                                               const QVariant& defaultValue) = 0;
    // The default of an action option for a gesture: its "option defaults" entry, else the
    // option's built-in default; invalid when the gesture data is not at hand.
    virtual QVariant defaultActionOptionValue(const QString& gesture, const QString& option);
    // The action of a gesture: the stored one when the gesture offers it, else "no action"; the
    // gesture's default action when nothing is stored.
    virtual QString getGestureActionPreference(const QString& gesture) = 0;
    // The default of the option "reposition cursor" for an action (a boolean variant).
    virtual QVariant defaultRepositionCursor(const QString& action) = 0;
    // The "API only" interface mode: the boolean gesture preference "APIonly".
    virtual bool isAPIOnly() = 0;
    // Empties the cache, so that the next read goes to the driver.
    virtual void clearCaches() = 0;
    // Display names from the gesture data; "<None>" for an empty name.
    virtual QString gestureDisplayName(const QString& gesture) = 0;
    virtual QString actionDisplayName(const QString& action) = 0;
    virtual bool isPaintingAppFrontmost() = 0;
    // The point (desktop pixels) lies in a scroll area of one of the "web browsers".
    virtual bool screenPositionInWebBrowser(const Vector2D& point) = 0;
    virtual OnScreenKeyboardType onScreenKeyboardType() = 0;
};
