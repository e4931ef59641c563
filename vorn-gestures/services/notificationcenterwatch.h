#pragma once

#include <functional>

// Tells closed, once and on the main thread, that the notification list a gesture showed is gone.
// No Linux desktop gives that list a window another client could watch (GNOME Shell draws it
// inside the compositor; elsewhere none is shown), so its closing cannot be seen: closed comes
// on the main thread's next turn, and a reverse lock waiting for it never outlives a list the
// user may already have dismissed with a tap or Escape.
void InvokeNotificationCenter(std::function<void()> closed);
