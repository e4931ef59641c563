#pragma once

#include "appkit/kit/pressvisualizationwindow.h"

namespace vorngestures {

// The kit's press ring as the gestures app shows it: an overlay whose size, pen and colour come
// from the driver's interactive-touch settings, read once; a cancel hides it at once.
class PressVisualizationWindow : public vornkit::PressVisualizationWindow
{
    Q_OBJECT
public:
    explicit PressVisualizationWindow(QWidget* parent = nullptr);
};

} // namespace vorngestures
