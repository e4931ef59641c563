#pragma once

#include <functional>

// The user's system preferences that the gestures app reads and overrides: the Linux counterpart
// of the Core Foundation preference "AppleEnableSwipeNavigateWithScrolls" and its distributed
// change notice. Linux has no such setting, so the system implementation keeps the value in the
// process (false at start) and delivers the notice to this process's observers only.
class SystemPreferences
{
public:
    virtual ~SystemPreferences() = default;

    // Whether swiping with scrolls navigates between pages; false when unset.
    virtual bool swipeBetweenPages() const;
    // Writes the value and posts the change notice ("...DidChangeNotification" with the value).
    virtual void setSwipeBetweenPages(bool value);

    using Observer = std::function<void(bool value)>;
    // The observer of the change notice; one per process here, null removes it.
    static void setSwipeBetweenPagesObserver(Observer observer);

    static SystemPreferences& instance();
    // Tests put a fake in place; null restores the system implementation.
    static void setInstance(SystemPreferences* fake);

protected:
    static void postSwipeBetweenPagesNotice(bool value);
};
