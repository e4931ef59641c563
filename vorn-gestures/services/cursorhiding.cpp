#include "vorn-gestures/services/cursorhiding.h"

#include "vorn-gestures/output/macprimitives.h"
#include "vorn-gestures/services/mousetrackingthreadhelper.h"

void startMouseTrackingThread()
{
    cursorHidingAllowed(true);
    vorntuio::setMouseEventFilter(
        [](const QuartzEvent& event) { return MacPrimitives::instance().isEventPostedByThisApp(event); });
    vorntuio::startMouseTrackingHelperThread(std::make_unique<MouseTrackingThreadHelper>());
}

void stopMouseTrackingThread()
{
    vorntuio::stopMouseTrackingHelperThread();
}
