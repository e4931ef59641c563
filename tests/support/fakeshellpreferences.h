#pragma once

// The shell's preferences for tests: a map of full setting names ("gesture " + name, "gesture
// action " + gesture, "gesture action option " + gesture + " " + option; a gesture's display name
// is its name) that falls back to the defaults the recogniser and the engine state for the
// settings they read. Put in place for its lifetime.

#include "fakeshellcalls.h"

#include "vorn-gestures/shell/shellpreferences.h"

#include <QHash>
#include <QMutex>

class FakeShellPreferences : public ShellPreferences
{
public:
    explicit FakeShellPreferences(FakeShellCalls& calls);
    ~FakeShellPreferences() override;

    // Stores under a full setting name; an invalid value removes the entry.
    void setPreference(const QString& key, const QVariant& value);
    void setGesturePreference(const QString& name, const QVariant& value);
    void setGestureAction(const QString& gesture, const QString& action);
    void setActionOption(const QString& gesture, const QString& option, const QVariant& value);
    // A gesture's own default of an option, in place of the built-in one.
    void setOptionDefault(const QString& gesture, const QString& option, const QVariant& value);
    // The action a gesture has when none is stored ("no action" otherwise).
    void setDefaultAction(const QString& gesture, const QString& action);

    bool paintingAppFrontmost = false;
    bool inWebBrowser = false;

    QVariant getGesturePreference(const char* name, HXPrefType type) override;
    bool getBooleanPreference(const QString& key, bool defaultValue) override;
    int getIntegerPreference(const QString& key, int defaultValue) override;
    QString getStringPreference(const QString& key, const QString& defaultValue) override;
    QVariant getActionOptionPreference(const QString& gesture, const QString& option, HXPrefType type,
                                       const QVariant& defaultValue) override;
    QString getGestureActionPreference(const QString& gesture) override;
    QVariant defaultActionOptionValue(const QString& gesture, const QString& option) override;
    QVariant defaultRepositionCursor(const QString& action) override;
    bool isAPIOnly() override;
    void clearCaches() override { theCalls.record(QStringLiteral("clearCaches")); }
    QString gestureDisplayName(const QString& gesture) override;
    QString actionDisplayName(const QString& action) override;
    bool isPaintingAppFrontmost() override { return paintingAppFrontmost; }
    bool screenPositionInWebBrowser(const Vector2D&) override { return inWebBrowser; }
    OnScreenKeyboardType onScreenKeyboardType() override;

private:
    // The stored value, else the default, else an invalid variant.
    QVariant lookup(const QString& key) const;

    FakeShellCalls& theCalls;
    mutable QMutex theMutex;
    QHash<QString, QVariant> thePreferences;
    QHash<QString, QString> theDefaultActions;
    QHash<QString, QVariant> theOptionDefaults;
};
