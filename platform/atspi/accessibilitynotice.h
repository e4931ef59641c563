#pragma once

class QMessageBox;

// Tells the user that accessibility was switched on and that applications started before may
// need a restart to show their controls: a message box that does not block, on the application's
// thread, in programs with widgets only (others log it).
class AccessibilityNotice
{
public:
    static void show();
    // The box itself, for the screenshot test; the caller owns it.
    static QMessageBox* make();

    static const char* const kText;
};
