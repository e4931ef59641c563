#pragma once

#include <QList>
#include <QMutex>

#include <vector>

// One left-button mouse event for the system's HID event stream, at a screen point in global
// pixels (each coordinate the low 16 bits of the pixel position, as the HID system takes it).
struct HidMouseEvent
{
    enum Type { LeftMouseDown = 1, LeftMouseUp = 2, MouseMoved = 5, LeftMouseDragged = 6 };
    int type = MouseMoved;
    qint16 x = 0;
    qint16 y = 0;

    bool operator==(const HidMouseEvent& other) const
    {
        return type == other.type && x == other.x && y == other.y;
    }
};

// Posts mouse events into the system as if they came from a mouse: the Linux counterpart of
// IOHIDPostEvent on the HID system service. Linux has no such service here, so the system
// implementation records every event (the latest kRecordLimit of them) and writes it to the
// "vorn.platform.hidevents" logging category at debug level (off unless QT_LOGGING_RULES switch
// it on). No real pointer moves.
class HidEventPoster
{
public:
    static constexpr int kRecordLimit = 4096;

    virtual ~HidEventPoster() = default;

    // Opens the HID event service; false when it cannot be reached. Posting after a failed open
    // has no effect.
    virtual bool open();
    // Posts one event; false when it went nowhere.
    virtual bool postMouseEvent(const HidMouseEvent& event);

    // The recorded events, oldest first, and their removal.
    QList<HidMouseEvent> posted() const;
    void clearPosted();

    static HidEventPoster& instance();
    // Tests put a fake in place; null restores the system implementation.
    static void setInstance(HidEventPoster* fake);

protected:
    void record(const HidMouseEvent& event);

private:
    mutable QMutex theMutex;
    // A ring of at most kRecordLimit events: a daemon that runs for weeks keeps only the latest.
    std::vector<HidMouseEvent> theEvents;
    size_t theNext = 0;
};
