/*
 * Event filters that turn widget events into calls on a receiver's method, looked up by name, into
 * callbacks and, for focus, into a signal. Each asks the base filter first and returns its result,
 * which is false, so the event still reaches the watched object. The handlers therefore run before
 * that object has processed the event.
 */
#include "appkit/kit/eventsignallers.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

namespace vornkit {

namespace {

// The method is a bare name without a signature; Qt finds it by name and argument types, so it
// must be a slot or otherwise invokable.
bool canInvoke(const QObject* receiver, const QByteArray& method)
{
    return receiver && !method.isEmpty();
}

} // namespace

// The three targets are independent: those that are set all run for one event, in the order
// method, plain callback, rectangle callback.
GeometryChangeSignaller::GeometryChangeSignaller(QObject* parent, QObject* receiver, const QByteArray& method,
                                                 std::function<void()> callback,
                                                 std::function<void(QRect)> rectCallback)
    : QObject(parent)
    , theReceiver(receiver)
    , theMethod(method)
    , theCallback(std::move(callback))
    , theRectCallback(std::move(rectCallback))
{
}

bool GeometryChangeSignaller::eventFilter(QObject* watched, QEvent* event)
{
    const bool result = QObject::eventFilter(watched, event);
    if (event->type() != QEvent::Resize)
        return result;
    // With AutoConnection the call is direct when the receiver lives in the current thread and
    // queued otherwise.
    if (canInvoke(theReceiver, theMethod))
        QMetaObject::invokeMethod(theReceiver, theMethod.constData(), Qt::AutoConnection);
    if (theCallback)
        theCallback();
    auto* widget = qobject_cast<QWidget*>(watched);
    // Qt sets the geometry before it sends the resize event, so this is the new rectangle, in the
    // parent's coordinates. A move without a resize is not reported.
    if (widget && theRectCallback)
        theRectCallback(widget->geometry());
    return result;
}

FocusSignaller::FocusSignaller(QObject* parent, QObject* receiver, const QByteArray& method,
                               std::function<void(QWidget*, bool)> callback)
    : QObject(parent)
    , theReceiver(receiver)
    , theMethod(method)
    , theCallback(std::move(callback))
{
}

bool FocusSignaller::eventFilter(QObject* watched, QEvent* event)
{
    const bool result = QObject::eventFilter(watched, event);
    if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
        return result;
    const bool focusIn = event->type() == QEvent::FocusIn;
    auto* widget = qobject_cast<QWidget*>(watched);
    // The receiver's method must take (QWidget*, bool). The widget is null when the watched object
    // is not a widget, and the callback and signal get that null too.
    if (canInvoke(theReceiver, theMethod))
        QMetaObject::invokeMethod(theReceiver, theMethod.constData(), Qt::AutoConnection, Q_ARG(QWidget*, widget),
                                  Q_ARG(bool, focusIn));
    if (theCallback)
        theCallback(widget, focusIn);
    emit focusChanged(widget, focusIn);
    return result;
}

MouseButtonSignaller::MouseButtonSignaller(QObject* parent, QObject* receiver, const QByteArray& method)
    : QObject(parent)
    , theReceiver(receiver)
    , theMethod(method)
{
}

bool MouseButtonSignaller::eventFilter(QObject* watched, QEvent* event)
{
    const bool result = QObject::eventFilter(watched, event);
    // Qt sends the second press of a double click as its own event type, so a double click reports
    // press, release, release.
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
        return result;
    const bool pressed = event->type() == QEvent::MouseButtonPress;
    // Passed as a plain number from Qt::MouseButton: 1 for left, 2 for right.
    const int button = int(static_cast<QMouseEvent*>(event)->button());
    // A null receiver makes the call do nothing.
    if (theReceiver)
        QMetaObject::invokeMethod(theReceiver, theMethod.constData(), Qt::AutoConnection,
                                  Q_ARG(QWidget*, qobject_cast<QWidget*>(watched)), Q_ARG(bool, pressed),
                                  Q_ARG(int, button));
    return result;
}

VisibilitySignaller::VisibilitySignaller(QObject* parent, QObject* receiver, const QByteArray& method,
                                         std::function<void(QWidget*, bool)> callback)
    : QObject(parent)
    , theReceiver(receiver)
    , theMethod(method)
    , theCallback(std::move(callback))
{
}

bool VisibilitySignaller::eventFilter(QObject* watched, QEvent* event)
{
    const bool result = QObject::eventFilter(watched, event);
    // Qt also sends these to child widgets when their parent is shown or hidden, so a report need
    // not stem from a call on the watched widget itself.
    if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
        return result;
    const bool shown = event->type() == QEvent::Show;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (canInvoke(theReceiver, theMethod))
        QMetaObject::invokeMethod(theReceiver, theMethod.constData(), Qt::AutoConnection, Q_ARG(QWidget*, widget),
                                  Q_ARG(bool, shown));
    if (theCallback)
        theCallback(widget, shown);
    return result;
}

} // namespace vornkit
