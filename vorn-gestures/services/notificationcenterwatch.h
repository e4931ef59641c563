#pragma once

#include <functional>

// Calls closed once, on the main thread, when the Notification Center's window goes away: its
// focused window when it has one, else the first window that gains the focus in it. Nothing is
// watched without Accessibility or without a Notification Center process.
void InvokeNotificationCenter(std::function<void()> closed);
