/*
 * Keeps one press ring for the whole process and lets callers on other threads drive it. The
 * static calls hand their work to the main thread, where a start creates the window if needed and
 * a cancel or close does nothing without one. theWindow is the shared state, and it has no lock,
 * so it must be touched on the main thread only.
 */
#include "annotate/qtpressvisualizationwindow.h"

#include "annotate/annotateprefs.h"
#include "annotate/windowhelpers.h"

#include <QApplication>
#include <QDebug>

namespace vornannotate {

// Also turns null if the window is deleted some other way, so the next start makes a new one.
QPointer<QtPressVisualizationWindow> QtPressVisualizationWindow::theWindow;

namespace {
vornkit::PressVisualizationWindow::Look lookFromSettings()
{
    // Half of three times the stored value: the default 35 gives 35 * 3 * 0.5 = 52.5.
    const double radius = getIntegerPreference(QStringLiteral("interactivetouchradius"), 35) * 3 * 0.5;
    const double penWidth = getIntegerPreference(QStringLiteral("interactivetouchpenwidth"), 9);
    const QColor colour = vornkit::PressVisualizationWindow::colourFromSetting(
        getStringPreference(QStringLiteral("interactivetouchpencolour"), QString()));
    return {radius, penWidth, colour};
}
} // namespace

QtPressVisualizationWindow::QtPressVisualizationWindow(QWidget* parent)
    : vornkit::PressVisualizationWindow(lookFromSettings(), Cancel::ClearThenHide, parent)
{
    setObjectName(QStringLiteral("QtPressVisualizationWindow"));
    platformSpecificPressVisualizationWindowSetup(this);
}

void QtPressVisualizationWindow::startPressVisualization(int screenX, int screenY, int timeMS)
{
    // The arguments are captured by value because the lambda may run after the caller has
    // returned.
    executeInMainThread([screenX, screenY, timeMS] {
        maybeCreatePressVisualizationWindow();
        theWindow->startVisualization(screenX, screenY, timeMS);
    });
}

void QtPressVisualizationWindow::cancelPressVisualization()
{
    executeInMainThread([] {
        if (theWindow)
            theWindow->cancelVisualization();
    });
}

void QtPressVisualizationWindow::closePressVisualizationWindow()
{
    executeInMainThread([] {
        if (!theWindow)
            return;
        theWindow->close();
        theWindow->deleteLater();
        // deleteLater leaves the object alive until the event loop gets to it. Clearing now makes
        // a start that arrives before then create a fresh window instead of reusing the closed
        // one.
        theWindow.clear();
    });
}

QtPressVisualizationWindow* QtPressVisualizationWindow::window()
{
    return theWindow.data();
}

void QtPressVisualizationWindow::maybeCreatePressVisualizationWindow()
{
    if (theWindow)
        return;
    qDebug() << "Creating press window";
    theWindow = new QtPressVisualizationWindow(nullptr);
    QPointer<QtPressVisualizationWindow> made = theWindow;
    // With the window as context object, the connection goes away when the window is destroyed.
    // The comparison below keeps an older window's handler from clearing the pointer to a newer
    // one.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, made, [made] {
        if (!made)
            return;
        made->close();
        made->deleteLater();
        if (theWindow == made)
            theWindow.clear();
    });
}

} // namespace vornannotate
