#include "xerrorwarnings.h"

#include <QtGlobal>

#include <X11/Xlib.h>

#include <mutex>

namespace {
int warnAndGoOn(Display* display, XErrorEvent* error)
{
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    qWarning("X error on the test's display: %s (request %d.%d, resource 0x%lx)", text, int(error->request_code),
             int(error->minor_code), error->resourceid);
    return 0;
}
}

void warnOnXErrors()
{
    static std::once_flag installed;
    std::call_once(installed, [] { XSetErrorHandler(warnAndGoOn); });
}
