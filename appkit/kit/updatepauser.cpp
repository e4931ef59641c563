/*
 * Switches a widget's updates off on construction and on again after destruction, either directly
 * or through a delayed repaint. A dynamic property on the widget tells separate pausers that such
 * a repaint is pending.
 */
#include "appkit/kit/updatepauser.h"

#include <QDebug>
#include <QTimer>
#include <QWidget>

namespace vornkit {

const char* const UpdatePauser::kPendingProperty = "UpdatePauser_waitAndForceRepaint";

UpdatePauser::UpdatePauser(QWidget* widget, bool waitAndForceRepaint)
    : theWidget(widget)
    , theWaitAndForceRepaint(waitAndForceRepaint)
{
    if (!theWidget) {
        qWarning() << "Null widget passed into UpdatePauser";
        return;
    }
    if (theWaitAndForceRepaint) {
        if (theWidget->property(kPendingProperty).toBool()) {
            // The pending repaint serves this pauser too.
            theWaitAndForceRepaint = false;
            theRestore = false;
            theWidget = nullptr;
            return;
        }
        theWidget->setUpdatesEnabled(false);
        theWidget->setProperty(kPendingProperty, true);
        return;
    }
    // Nested plain pausers find updates already off, so only the one that turned them off restores
    // them.
    theRestore = !theWidget->testAttribute(Qt::WA_UpdatesDisabled);
    if (theRestore)
        theWidget->setUpdatesEnabled(false);
}

UpdatePauser::~UpdatePauser()
{
    if (!theWidget)
        return;
    if (theWaitAndForceRepaint) {
        QWidget* widget = theWidget;
        // With the widget as context, the call is dropped if the widget is destroyed first.
        QTimer::singleShot(kRepaintDelayMs, widget, [widget] {
            widget->setUpdatesEnabled(true);
            widget->repaint();
            widget->setProperty(kPendingProperty, false);
        });
        return;
    }
    // While a forced repaint is pending, enabling is left to its timer.
    if (theRestore && !theWidget->property(kPendingProperty).toBool())
        theWidget->setUpdatesEnabled(true);
}

} // namespace vornkit
