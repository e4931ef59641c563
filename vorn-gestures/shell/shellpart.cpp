#include "vorn-gestures/shell/shellpart.h"

#include "vorn-gestures/shell/shellcontroller.h"
#include "vorn-gestures/shell/shellcursor.h"
#include "vorn-gestures/shell/shelldesktop.h"
#include "vorn-gestures/shell/shellkeyboards.h"
#include "vorn-gestures/shell/shellpreferences.h"
#include "vorn-gestures/shell/shellpressurecalibration.h"
#include "vorn-gestures/shell/shellprocess.h"
#include "vorn-gestures/shell/shellsystemsettings.h"

#include <QtGlobal>

#include <atomic>

namespace {
// Read from every thread, so the pointer is atomic; one per part.
template <class Part>
std::atomic<Part*>& current()
{
    static std::atomic<Part*> part{nullptr};
    return part;
}
}

template <class Part>
Part& ShellPart<Part>::instance()
{
    Part* part = current<Part>().load();
    if (!part)
        qFatal("No gesture shell is in place");
    return *part;
}

template <class Part>
void ShellPart<Part>::setInstance(Part* part)
{
    current<Part>().store(part);
}

template class ShellPart<ShellPreferences>;
template class ShellPart<ShellController>;
template class ShellPart<ShellProcess>;
template class ShellPart<ShellCursor>;
template class ShellPart<ShellDesktop>;
template class ShellPart<ShellKeyboards>;
template class ShellPart<ShellSystemSettings>;
template class ShellPart<ShellPressureCalibration>;
