#include "vorn-gestures/app/settingswindow.h"

namespace vorngestures {

SettingsWindow::SettingsWindow(QWidget* parent)
    : QMainWindow(parent)
{
}

} // namespace vorngestures
