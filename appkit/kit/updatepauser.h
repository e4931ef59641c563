#pragma once

class QWidget;

namespace vornkit {

// Suspends a widget's painting for its scope. A plain pauser restores the updates it found
// enabled. With waitAndForceRepaint, the first of nested pausers disables updates and, 10 ms after
// it ends, enables them and repaints at once; pausers of the widget made meanwhile do nothing.
class UpdatePauser
{
public:
    UpdatePauser(QWidget* widget, bool waitAndForceRepaint);
    ~UpdatePauser();
    UpdatePauser(const UpdatePauser&) = delete;
    UpdatePauser& operator=(const UpdatePauser&) = delete;

    // The widget's dynamic property that is true while a forced repaint is pending.
    static const char* const kPendingProperty;
    static constexpr int kRepaintDelayMs = 10;

private:
    QWidget* theWidget;
    bool theRestore = false;
    bool theWaitAndForceRepaint;
};

} // namespace vornkit
