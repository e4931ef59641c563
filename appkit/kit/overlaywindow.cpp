#include "appkit/kit/overlaywindow.h"

#include <QWidget>

namespace vornkit {

void makeOverlayWindow(QWidget* widget)
{
    if (!widget)
        return;
    widget->setAttribute(Qt::WA_TranslucentBackground);
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    widget->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
}

} // namespace vornkit
