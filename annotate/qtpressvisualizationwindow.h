#pragma once

// The ring that shows a press-and-hold on the canvas: the kit's press ring with the driver's
// interactive-touch look, cleared before it hides on a cancel. One window in the process, made
// on first use.

#include "appkit/kit/pressvisualizationwindow.h"

#include <QPointer>

namespace vornannotate {

class QtPressVisualizationWindow : public vornkit::PressVisualizationWindow
{
    Q_OBJECT
public:
    explicit QtPressVisualizationWindow(QWidget* parent = nullptr);

    int margin() const { return halfSize(); }

    // From any thread: each schedules its work on the main thread and returns at once.
    static void startPressVisualization(int screenX, int screenY, int timeMS);
    static void cancelPressVisualization();
    static void closePressVisualizationWindow();
    // The one window, or null (main thread).
    static QtPressVisualizationWindow* window();

private:
    static void maybeCreatePressVisualizationWindow();

    static QPointer<QtPressVisualizationWindow> theWindow;
};

} // namespace vornannotate
