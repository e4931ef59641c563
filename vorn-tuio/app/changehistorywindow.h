#pragma once

#include "appkit/kit/changehistorywindow.h"

#include <memory>

namespace vorntuio {

using ChangeHistoryWindow = vornkit::ChangeHistoryWindow;

// The app's change-history window, whose form carries the release notes.
std::unique_ptr<ChangeHistoryWindow> makeChangeHistoryWindow(QWidget* parent = nullptr);

} // namespace vorntuio
