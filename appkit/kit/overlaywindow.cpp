#include "appkit/kit/overlaywindow.h"

#include "platform/windowproperties.h"

#include <QWidget>

namespace vornkit {

void makeOverlayWindow(QWidget* widget)
{
    if (!widget)
        return;
    widget->setAttribute(Qt::WA_TranslucentBackground);
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt's attribute keeps the clicks from its own widgets; the flag gives the window no input
    // region, so the X server hands them to the window beneath, and the desktop's window
    // properties keep the window manager's frame from taking them instead.
    widget->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                           | Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint);
    WindowProperties::instance().setIgnoresMouseEvents(widget);
}

} // namespace vornkit
