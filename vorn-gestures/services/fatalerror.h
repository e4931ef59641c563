#pragma once

#include <QString>

// Ends the app after an error it cannot go on from: the text is logged at critical level and the
// application quits with status 1, always on the main thread (from another thread the step is
// queued there). The app's shell puts its own step in place (a modal box with "Quit"); tests put
// a recorder.
void displayFatalErrorAndQuit(const QString& text);

// The step in place of the least form above; null restores it. Called on the main thread.
using FatalErrorHandler = void (*)(const QString& text);
void setFatalErrorHandler(FatalErrorHandler handler);
