#pragma once

#include <QObject>

namespace vorntuio {

// Carries intercepted key presses across threads: the keyboard tap queues them on a proxy in the
// main thread, which hands them on to a proxy in the receiver's thread.
class EventFilteringProxy : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void keystrokeEvent(long keycode, Qt::KeyboardModifiers modifiers);
    void hotCornerEvent(int hotcorner);
};

} // namespace vorntuio
