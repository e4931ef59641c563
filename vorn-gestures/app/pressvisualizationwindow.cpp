/*
 * Reads the touch ring's look from the settings once, while constructing the base class, then
 * turns the widget into an overlay and shows it briefly.
 */
#include "vorn-gestures/app/pressvisualizationwindow.h"

#include "vorn-gestures/services/preferencecache.h"
#include "appkit/kit/overlaywindow.h"

#include <QTimer>

namespace vorngestures {

namespace {
vornkit::PressVisualizationWindow::Look lookFromSettings()
{
    // The radius is the setting times one and a half: the default 35 gives 52.5.
    const double radius = getIntegerPreference(QStringLiteral("InteractiveTouchRadius"), 35) * 1.5;
    const double penWidth = getIntegerPreference(QStringLiteral("interactivetouchpenwidth"), 9);
    const QColor colour = vornkit::PressVisualizationWindow::colourFromSetting(
        getStringPreference(QStringLiteral("interactivetouchpencolour"), QString()));
    return {radius, penWidth, colour};
}
} // namespace

PressVisualizationWindow::PressVisualizationWindow(QWidget* parent)
    : vornkit::PressVisualizationWindow(lookFromSettings(), Cancel::HideAtOnce, parent)
{
    vornkit::makeOverlayWindow(this);
    show();
    // The timer can fire only once an event loop runs, so a ring made during startup stays up
    // until then.
    QTimer::singleShot(5, this, &QWidget::hide);
}

} // namespace vorngestures
