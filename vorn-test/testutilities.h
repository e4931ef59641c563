#pragma once

// Small helpers that the test tool's parts share.

#include <QColor>
#include <QList>

#include <functional>

class QLayout;
class QWidget;

namespace vorntest {

// Queues the function to the application object's thread, where the event loop runs it after
// this call has returned, in the order of queuing; it always queues, also from that thread.
// The one way the tool moves work from the library's and the TUIO receiver's threads.
void executeInMainThread(std::function<void()> function);

// Whether one of the layout's items holds the widget.
bool layoutContainsWidget(QLayout* layout, QWidget* widget);

// The value limited first to at most max, then to at least min.
int clamp(int value, int min, int max);

// The application's device pixel ratio: the highest of all screens.
double bestDevicePixelRatio();

// The position of the highest set bit of the mouse-button flags (left 0, right 1, middle 2);
// 0 when none is set.
int buttonIndex(int buttons);

// The colour at n modulo the list's length; an invalid colour for an empty list.
QColor retrieveColor(const QList<QColor>& colours, unsigned n);

} // namespace vorntest
