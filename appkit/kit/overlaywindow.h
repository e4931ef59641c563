#pragma once

class QWidget;

namespace vornkit {

// Makes the widget's window a click-through overlay above all others: translucent, transparent
// for the mouse, a frameless tool window that stays on top, takes no focus and casts no shadow.
void makeOverlayWindow(QWidget* widget);

} // namespace vornkit
