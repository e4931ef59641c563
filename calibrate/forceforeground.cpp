/*
 * Raises and activates a window; a null pointer is ignored.
 */
#include "calibrate/forceforeground.h"

#include <QWidget>

namespace calibrate {

void ForceSetForeground(QWidget* window)
{
    if (!window)
        return;
    window->raise();
    window->activateWindow();
}

} // namespace calibrate
