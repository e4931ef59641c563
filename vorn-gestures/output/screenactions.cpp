// The keystroke, dictionary look-up, zoom screen and pan screen actions.

#include "vorn-gestures/output/actionperformers.h"

#include "platform/systemactions.h"
#include "platform/quartzevent.h"
#include "vorn-gestures/output/macprimitives.h"
#include "vorn-gestures/output/mousesequences.h"
#include "vorn-gestures/output/savedcursor.h"
#include "vorn-gestures/output/screenzoom.h"
#include "vorn-gestures/recognition/gesturerecordops.h"
#include "vorn-gestures/recognition/touchmaps.h"
#include "vorn-gestures/shell/shelldesktop.h"

#include <QtDebug>

namespace {
constexpr double kZoomOutFaster = 1.2;
constexpr double kSqueezeShare = 0.3;
constexpr double kDragZoomScale = -0.04;
constexpr double kShiftShare = 0.2;

// The zoom anchor of the zoom-screen action: set on each began step and kept after it.
Vector2D gZoomAnchor = kZeroVector;

// Turns one gesture step into a signed zoom amount, positive for zooming in. Pinches use the
// change of scale, drags the vertical velocity; a gesture not named here gives 0.
double zoomAmount(const QString& gesture, const HXGestureData& data, double k)
{
    if (gesture == QLatin1String("pinch and spread"))
        return data.scaleDelta * k;
    if (gesture == QLatin1String("squeeze and splay") || gesture == QLatin1String("four finger squeeze and splay")
        || gesture == QLatin1String("three finger squeeze and splay"))
        return data.scaleDelta * k * kSqueezeShare;
    // The scale is negative, so a positive vertical velocity zooms out: a velocity of 10 with k =
    // 1 gives -0.4.
    if (gesture == QLatin1String("drag") || gesture == QLatin1String("two finger drag")
        || gesture == QLatin1String("three finger drag") || gesture == QLatin1String("four finger drag"))
        return k * data.velocity.y * kDragZoomScale;
    return 0;
}
}

void performKeystroke(int tabletMode, const ActionOptions& options)
{
    // Stored one above the key code and the flags, so that 0 or less means none was recorded.
    const int code = options(QStringLiteral("keystroke code"), HXPrefTypeInt).toInt();
    const int modifiers = options(QStringLiteral("keystroke modifiers"), HXPrefTypeInt).toInt();
    // A stored key code of 1 posts key code 0, and stored modifiers of 1 mean no flags. Both must
    // have been recorded; one alone posts nothing.
    if (code > 0 && modifiers > 0)
        MacPrimitives::instance().postKeystroke(quint16(code - 1), quint32(modifiers - 1));
    // Runs whether or not a key was posted.
    restoreSavedMousePosition(tabletMode != 0, false);
}

void performLookUpInDictionary(const TouchMap& touches, const QString& gesture, int tabletMode,
                               const HXGestureData& data)
{
    const Vector2D position = tapFingerPosition(gesture, data);
    MacPrimitives& primitives = MacPrimitives::instance();
    // Without a look-up the pointer stays where it is: moving it would be all the user saw.
    if (!SystemActions::instance().unavailableReason(SystemActions::LookUp).isEmpty()) {
        // The pointer was not moved, so there is no return to queue either.
        primitives.lookUpInDictionary();
        return;
    }
    // The look-up takes no position of its own, so the pointer is put on the tapped spot before
    // it. This move is posted directly rather than queued; only the return afterwards goes through
    // the queue.
    primitives.postMouseEvent(QuartzEvent::MouseMoved, int(position.x), int(position.y), tabletMode != 0, 0,
                              averageTouchPressure(touches));
    primitives.lookUpInDictionary();
    restoreSavedMousePosition(tabletMode != 0, false);
}

// Zooms around the point where the gesture began, so the centre stays put while the fingers move.
void performZoomScreen(const TouchMap& touches, const QString& gesture, OSX_GestureState state,
                       const ActionOptions& options, const HXGestureData& data)
{
    // The warning appears once per gesture, on its first step. The last step still finishes the
    // action, since a cursor hidden during the gesture has to come back even if no zoom took
    // place.
    if (!canPerformScreenZoom()) {
        if (state == OSX_GestureStateBegan)
            qWarning("Warning: Cannot perform screen zooming with current Accessibility zoom settings");
        else if (state == OSX_GestureStateEnded)
            finishOneShotAction();
        return;
    }
    if (state == OSX_GestureStateBegan)
        gZoomAnchor = gestureScreenPosition(touches, gesture, data);
    // The factors multiply. At speed 60 k is 2.4, and 2.88 for zooming out; a pinch with a scale
    // change of -0.1 then gives -0.288, or -0.0576 with Shift held.
    double k = screenSpeedFactor(options(QStringLiteral("zoom screen speed"), HXPrefTypeInt).toInt());
    if (data.scaleDelta < 0)
        k *= kZoomOutFaster;
    double amount = zoomAmount(gesture, data, k);
    if (ShellDesktop::instance().isShiftKeyDown())
        amount *= kShiftShare;
    // The step may stand for several merged updates; their number goes along because the
    // acceleration curve is applied per update.
    postScreenZoomEvent(amount, gZoomAnchor, data.steps);
    if (state == OSX_GestureStateEnded) {
        // The gesture has changed the magnification, so the factor is measured again once it is
        // over.
        startZoomScaleProbe(gZoomAnchor);
        finishOneShotAction();
    }
}

void performPanScreen(const TouchMap& touches, const QString& gesture, OSX_GestureState state)
{
    // As with zooming, a refused pan still has to finish on its last step for the cursor's sake.
    if (!canPerformScreenPanning()) {
        if (state == OSX_GestureStateBegan)
            qWarning("Warning: Cannot perform screen panning with current Accessibility zoom settings");
        else if (state == OSX_GestureStateEnded)
            finishOneShotAction();
        return;
    }
    // The pan follows the centre of all contacts. The state doubles as the pan state, so its
    // values must remain 1, 2 and 4.
    panScreenStep(gesture, state, touchesCentroid(touches));
    if (state == OSX_GestureStateEnded)
        finishOneShotAction();
}
