#pragma once

// A whole gesture shell for tests: one fake of each part, recording into one list of calls, each
// put in place for the shell's lifetime. A test that needs only some parts, or another fake of
// one, makes those alone (a part made later takes the place of the shell's).

#include "fakeshellcalls.h"
#include "fakeshellcontroller.h"
#include "fakeshellcursor.h"
#include "fakeshelldesktop.h"
#include "fakeshellkeyboards.h"
#include "fakeshellpreferences.h"
#include "fakeshellpressurecalibration.h"
#include "fakeshellprocess.h"
#include "fakeshellsystemsettings.h"

class FakeGestureShell
{
public:
    FakeShellCalls log;
    FakeShellPreferences preferences{log};
    FakeShellController controller{log};
    FakeShellProcess process{log};
    FakeShellCursor cursor{log};
    FakeShellDesktop desktop{log};
    FakeShellKeyboards keyboards{log};
    FakeShellSystemSettings systemSettings{log};
    FakeShellPressureCalibration pressureCalibration{log};

    // The calls of every part so far, in their order.
    QStringList calls() const { return log.calls(); }
    QStringList callsNamed(const QString& name) const { return log.callsNamed(name); }
    void clearCalls() { log.clear(); }

    // The preferences' setters, which most tests use.
    void setPreference(const QString& key, const QVariant& value) { preferences.setPreference(key, value); }
    void setGesturePreference(const QString& name, const QVariant& value)
    {
        preferences.setGesturePreference(name, value);
    }
    void setGestureAction(const QString& gesture, const QString& action) { preferences.setGestureAction(gesture, action); }
    void setActionOption(const QString& gesture, const QString& option, const QVariant& value)
    {
        preferences.setActionOption(gesture, option, value);
    }
    void setOptionDefault(const QString& gesture, const QString& option, const QVariant& value)
    {
        preferences.setOptionDefault(gesture, option, value);
    }
    void setDefaultAction(const QString& gesture, const QString& action) { preferences.setDefaultAction(gesture, action); }
};
