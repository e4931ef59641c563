#pragma once

// The message boxes the TUIO app's core shows.

#include <QString>

namespace vorntuio {

// A warning box that the main thread shows at its next pass and that deletes itself when closed;
// the caller does not wait for it.
void showWarningBoxLater(const QString& title, const QString& text);

// The modal box of a driver too old for this app, with its one "Quit" button; returns when the
// user has closed it.
void runIncompatibleDriverBox();

} // namespace vorntuio
