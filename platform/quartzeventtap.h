#pragma once

#include "platform/quartzevent.h"

#include <QObject>
#include <QPointF>

#include <atomic>
#include <functional>

// A listen-only event tap at the tail of the session (the Linux stand-in of a Quartz listen-only
// event tap). Linux lets no program watch another's input, so the tap sees the mouse events this
// process posts through SyntheticInput (or a test's fake of it): each with its fields as posted
// and its location set to where it landed, the pointer position right after the X server handled
// it. The callback runs in the thread of the tap object, from its event loop, after the post has
// returned; it can neither change nor drop the event.
class QuartzEventTap : public QObject
{
public:
    using Callback = std::function<void(const QuartzEvent& event)>;

    // The bit of an event type in a type mask (CGEventMaskBit).
    static constexpr quint64 maskBit(int type) { return type >= 0 && type < 64 ? quint64(1) << type : 0; }

    // Listens for the event types whose bits are in typeMask; enabled from the start.
    QuartzEventTap(quint64 typeMask, Callback callback, QObject* parent = nullptr);
    ~QuartzEventTap() override;

    QuartzEventTap(const QuartzEventTap&) = delete;
    QuartzEventTap& operator=(const QuartzEventTap&) = delete;

    // A disabled tap misses the events posted meanwhile.
    void setEnabled(bool enabled);
    bool isEnabled() const;

    // The posters call this once an event went out: every enabled tap listening for its type is
    // handed a copy that lies at landing.
    static void dispatchPosted(const QuartzEvent& event, const QPointF& landing);

private:
    void deliver(const QuartzEvent& event);

    const quint64 theMask;
    const Callback theCallback;
    std::atomic<bool> theEnabled{true};
};
