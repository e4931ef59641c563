#pragma once

// Event filters that turn a watched widget's resize, focus, mouse-button and show/hide events into
// a queued-or-direct call of a receiver's method (by name), a callback or a signal. None of them
// consumes an event; the watched widget installs them itself.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>

class QWidget;

namespace vornkit {

// Resize events: the receiver's method without arguments, the callback, and the rectangle
// callback with the widget's geometry (only for a widget).
class GeometryChangeSignaller : public QObject
{
    Q_OBJECT
public:
    GeometryChangeSignaller(QObject* parent, QObject* receiver, const QByteArray& method,
                            std::function<void()> callback = {}, std::function<void(QRect)> rectCallback = {});
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QObject> theReceiver;
    QByteArray theMethod;
    std::function<void()> theCallback;
    std::function<void(QRect)> theRectCallback;
};

// Focus in and out: the receiver's method and the callback with (widget, focusIn), then the
// signal, which is emitted also without receiver and callback.
class FocusSignaller : public QObject
{
    Q_OBJECT
public:
    FocusSignaller(QObject* parent, QObject* receiver = nullptr, const QByteArray& method = {},
                   std::function<void(QWidget*, bool)> callback = {});
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void focusChanged(QWidget* widget, bool focusIn);

private:
    QPointer<QObject> theReceiver;
    QByteArray theMethod;
    std::function<void(QWidget*, bool)> theCallback;
};

// Presses and releases (not double clicks): the receiver's method with (widget, pressed, button).
class MouseButtonSignaller : public QObject
{
    Q_OBJECT
public:
    MouseButtonSignaller(QObject* parent, QObject* receiver, const QByteArray& method);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QObject> theReceiver;
    QByteArray theMethod;
};

// Show and hide: the receiver's method and the callback with (widget, shown).
class VisibilitySignaller : public QObject
{
    Q_OBJECT
public:
    VisibilitySignaller(QObject* parent, QObject* receiver = nullptr, const QByteArray& method = {},
                        std::function<void(QWidget*, bool)> callback = {});
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QObject> theReceiver;
    QByteArray theMethod;
    std::function<void(QWidget*, bool)> theCallback;
};

} // namespace vornkit
