/*
 * Wires the hidden window's timers, native events and posted records to their handlers. The
 * constructor prepares the timers and installs the event filter, but the watcher timer and the
 * filter's signals are active only between StartMonitorWatcher and StopMonitorWatcher. Anchor
 * records arrive as posted events and go through event() to AnchorMouseCallback. theInstance is
 * set from construction to destruction and is where the driver callback posts them.
 */
#include "console/mymainwindow.h"

#include "console/agentsettings.h"
#include "console/nativeevents.h"

#include "vornapiinternal.h"

#include <QCoreApplication>
#include <QCursor>

MyMainWindow* MyMainWindow::theInstance = nullptr;

namespace {
const int kWatcherMs = 1000;
const int kDeviceChangeRepeatMs = 5000;
// The jiggle's steps, and the pause after it.
const int kJiggleStepMs = 500;
const int kJiggleSettleMs = 10000;
}

QEvent::Type MyAnchorEvent::eventType()
{
    // Registered once, on first use: the events' constructor and event() must see the same number.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

MyMainWindow::MyMainWindow()
    : monitorWatcher(this)
    , nativeEvents(new NativeEvents)
    , anchorSampleTimer(this)
    , anchorReturnTimer(this)
    , deviceChangeTimer(this)
{
    monitorWatcher.setObjectName(QStringLiteral("monitorWatcher"));
    anchorSampleTimer.setObjectName(QStringLiteral("anchorSampleTimer"));
    anchorReturnTimer.setObjectName(QStringLiteral("anchorReturnTimer"));
    deviceChangeTimer.setObjectName(QStringLiteral("deviceChangeTimer"));
    connect(&monitorWatcher, &QTimer::timeout, this, &MyMainWindow::OnMonitorWatcher);
    QCoreApplication::instance()->installNativeEventFilter(nativeEvents.get());
    theInstance = this;
    deviceChangeTimer.setSingleShot(true);
    deviceChangeTimer.setInterval(kDeviceChangeRepeatMs);
    connect(&anchorSampleTimer, &QTimer::timeout, this, &MyMainWindow::OnAnchorSampleTimer);
    connect(&anchorReturnTimer, &QTimer::timeout, this, &MyMainWindow::OnAnchorReturnTimer);
    connect(&deviceChangeTimer, &QTimer::timeout, this, &MyMainWindow::OnDeviceChange2);
}

MyMainWindow::~MyMainWindow()
{
    QCoreApplication::instance()->removeNativeEventFilter(nativeEvents.get());
    if (theInstance == this)
        theInstance = nullptr;
}

bool MyMainWindow::event(QEvent* event)
{
    if (event->type() == MyAnchorEvent::eventType()) {
        MyAnchorEvent* anchor = static_cast<MyAnchorEvent*>(event);
        AnchorMouseCallback(anchor->context(), anchor->record());
        return true;
    }
    return QWidget::event(event);
}

void MyMainWindow::APIReady()
{
    const int offset = AgentSettings::integer(0, "startup.jiggle_pointer");
    if (offset == 0)
        return;
    const QPoint start = QCursor::pos();
    // With an offset of 5 and the pointer at x 100 it visits 95, then 105, and ends at 100.
    QCursor::setPos(start.x() - offset, start.y());
    InternalApiSleep(kJiggleStepMs);
    QCursor::setPos(start.x() + offset, start.y());
    InternalApiSleep(kJiggleStepMs);
    QCursor::setPos(start);
    InternalApiSleep(kJiggleSettleMs);
}

void MyMainWindow::StartExtensions()
{
    AnchorMouseSettings();
    OnDisplayChange();
    TOIPSettings();
}

void MyMainWindow::StartMonitorWatcher()
{
    // Qt runs slots in the order they were connected, so a display change updates the published
    // layout before the rotations are copied. Each call connects again, so a restart needs
    // StopMonitorWatcher first.
    connect(nativeEvents.get(), &NativeEvents::sigDisplayChange, this, &MyMainWindow::OnMonitorWatcher);
    connect(nativeEvents.get(), &NativeEvents::sigDisplayChange, this, &MyMainWindow::OnDisplayChange);
    connect(nativeEvents.get(), &NativeEvents::sigDeviceChange, this, &MyMainWindow::OnDeviceChange);
    OnMonitorWatcher();
    OnDisplayChange();
    monitorWatcher.start(kWatcherMs);
}

void MyMainWindow::StopMonitorWatcher()
{
    monitorWatcher.stop();
    // Drops every connection from the event filter to this window, device changes included; a
    // repeat already pending in deviceChangeTimer still fires.
    disconnect(nativeEvents.get(), nullptr, this, nullptr);
}

void MyMainWindow::OnConnectionRenewed()
{
    // What was published before may have been lost with the driver, or written while it was away.
    mpdPrev.clear();
    OnMonitorWatcher();
    OnDisplayChange();
}

void MyMainWindow::OnDeviceChange()
{
    HXApiDeviceChange();
    // Starting a running timer begins its 5 s anew, so a burst of changes gets one repeat, 5 s
    // after the last.
    deviceChangeTimer.start();
}

void MyMainWindow::OnDeviceChange2()
{
    HXApiDeviceChange();
}

void MyMainWindow::TOIPSettings()
{
    theToip.reload();
}

void MyMainWindow::TOIPEvent(const _PointerEvent& record)
{
    theToip.route(record);
}
