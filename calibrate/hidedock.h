#pragma once

namespace calibrate {

// Asks the window system to hide the Dock and the menu bar while the tool runs. A refusal is
// written to the system log and changes nothing else.
void HideDock();

} // namespace calibrate
