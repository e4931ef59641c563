#pragma once

class QWidget;

namespace calibrate {

// Asks the window system to hide the Dock and the menu bar while the tool runs. A refusal is
// written to the system log and changes nothing else.
void HideDock();

// While the Dock and the menu bar are asked hidden, the window covers the screen of the index
// whole: full screen through the window manager, on that screen, and above every other window.
// It keeps its own geometry when they are not, or when calibration.force_geometry keeps the
// desktop's panels in view.
void CoverScreen(QWidget* window, int index);

} // namespace calibrate
