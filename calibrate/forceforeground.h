#pragma once

class QWidget;

namespace calibrate {

// Brings the tool's window to the front of the desktop, above the other programs' windows: it is
// raised and made the active window.
void ForceSetForeground(QWidget* window);

} // namespace calibrate
