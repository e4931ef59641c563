#pragma once

// Xlib's default error handler ends the process on any protocol error, and a test's own
// requests meet them honestly: a window it reads from a list can be gone by the time it asks.
// Once installed, an X error is a warning and its request just fails; the code under test's own
// connections, whose handler comes after this one, still keep their errors, and a GUI toolkit
// that installs its handler takes over.
void warnOnXErrors();
