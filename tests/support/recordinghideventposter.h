#pragma once

#include "eventrecorder.h"
#include "platform/hideventposter.h"

#include <QList>

#include <atomic>

// The system poster with a record of what it was asked: each open and each mouse event (the
// latest kRecordLimit of them) is counted or kept, then handled by the poster itself, so what
// reaches its device or session pointer is the real poster's doing. A test that wants no uinput
// device made gives it a sink (useDevice) first.
class RecordingHidEventPoster : public HidEventPoster
{
public:
    static constexpr int kRecordLimit = 4096;

    bool open() override
    {
        ++theOpens;
        return HidEventPoster::open();
    }
    bool postMouseEvent(const HidMouseEvent& event) override
    {
        thePosted.record(event);
        return HidEventPoster::postMouseEvent(event);
    }

    // The mouse events asked for, oldest first, and their removal.
    QList<HidMouseEvent> posted() const { return thePosted.events(); }
    void clearPosted() { thePosted.clear(); }
    // How often open() was asked.
    int opens() const { return theOpens; }

private:
    EventRecorder<HidMouseEvent> thePosted{kRecordLimit};
    std::atomic<int> theOpens{0};
};
