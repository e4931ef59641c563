#include "appkit/kit/inputblockers.h"

#include <QKeyEvent>

namespace vornkit {

ScrollWheelDisabler::ScrollWheelDisabler(QObject* parent)
    : QObject(parent)
{
}

bool ScrollWheelDisabler::eventFilter(QObject*, QEvent* event)
{
    if (event->type() != QEvent::Wheel)
        return false;
    event->ignore();
    return true;
}

TabKeyDisabler::TabKeyDisabler(QObject* parent)
    : QObject(parent)
{
}

bool TabKeyDisabler::eventFilter(QObject*, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Tab)
        return false;
    event->ignore();
    return true;
}

} // namespace vornkit
