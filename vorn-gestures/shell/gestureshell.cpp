#include "vorn-gestures/shell/gestureshell.h"

#include <QtGlobal>

#include <atomic>

namespace {
std::atomic<GestureShell*>& current()
{
    static std::atomic<GestureShell*> shell{nullptr};
    return shell;
}
}

GestureShell& GestureShell::instance()
{
    GestureShell* shell = current().load();
    if (!shell)
        qFatal("No gesture shell is in place");
    return *shell;
}

void GestureShell::setInstance(GestureShell* shell)
{
    current().store(shell);
}
