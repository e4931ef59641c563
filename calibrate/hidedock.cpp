/*
 * Hides the desktop's panels and lets a window take the room they leave. CoverScreen acts on what
 * HideDock requested, so HideDock has to run first for a window to go full screen.
 */
#include "calibrate/hidedock.h"

#include "calibrate/calibratescreens.h"

#include "platform/presentationoptions.h"
#include "platform/systemlog.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <exception>

namespace calibrate {

void HideDock()
{
    try {
        PresentationOptions::instance().set(PresentationOptions::HideDock | PresentationOptions::HideMenuBar);
    } catch (const std::exception&) {
        // The exception ends here, so a refused combination does not stop the run.
        SystemLog::instance().write(SystemLog::Error, QStringLiteral("VORN Calibrate"),
                                    QStringLiteral("Error. Make sure you have a valid combination of options."));
    }
}

void CoverScreen(QWidget* window, int index)
{
    const int hidden = PresentationOptions::HideDock | PresentationOptions::HideMenuBar;
    const QRect screen = ScreenGeometry(index);
    // Either of the two options is enough. Comparing rectangles means that "available" still
    // allows full screen where no panel takes space.
    if (!(PresentationOptions::instance().requested() & hidden) || CalibrationArea(index) != screen)
        return;
    // Changing the flags hides a window that is already visible, so this belongs before it is
    // shown.
    window->setWindowFlags(window->windowFlags() | Qt::WindowStaysOnTopHint);
    window->setGeometry(screen);
    // The window manager makes a window full screen on the monitor it is on.
    window->winId();
    // winId() has forced the native window into being, so windowHandle() is not null here. If no
    // screen lies at the centre, the window keeps its screen.
    if (QScreen* target = QGuiApplication::screenAt(screen.center()))
        window->windowHandle()->setScreen(target);
    window->setWindowState(window->windowState() | Qt::WindowFullScreen);
}

} // namespace calibrate
