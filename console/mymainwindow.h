#pragma once

// The agent's hidden main window. It publishes the session's monitor layout into the driver's
// global settings and keeps it current (monitorsetupcount, monitorsetupmetrics,
// monitorsetupname-<n>), copies each display's rotation to the devices bound to it, returns the
// pointer after touches (anchor mouse) and routes touches to other devices (touch-over-IP).
// One per agent process; it is never shown.

#include "console/recordevent.h"
#include "console/toiprouting.h"

#include "platform/displaylist.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <set>
#include <utility>

class NativeEvents;

// A record of the anchor-mouse callback, posted to the main window.
class MyAnchorEvent : public RecordEvent
{
public:
    MyAnchorEvent(unsigned long context, const _PointerEvent& record)
        : RecordEvent(eventType(), context, record)
    {
    }
    static QEvent::Type eventType();
};

class MyMainWindow : public QWidget
{
    Q_OBJECT
public:
    MyMainWindow();
    ~MyMainWindow() override;

    static MyMainWindow* theInstance;

    // The start-up pointer jiggle of startup.jiggle_pointer (blocks the GUI thread 11 s when set).
    void APIReady();
    // Anchor-mouse settings, the rotation copy and the touch-over-IP tables, in this order.
    void StartExtensions();
    // Runs the watcher and the rotation copy once, then the watcher every second.
    void StartMonitorWatcher();
    void StopMonitorWatcher();
    // A new connection to the driver: the layout is compared with the one it holds now.
    void OnConnectionRenewed();

    // Copies angle to private.screen_rotation.angle of every device bound to a screen whose
    // geometry holds origin.
    void SetRotateForScreenWithOrigin(const QPoint& origin, int angle);
    // The name of the first display whose bounds hold the rectangle's centre; "<unnamed>" when
    // none does.
    QString GetMonitorNameAt(const QRect& rect);

    static void _AnchorMouseCallback(unsigned long context, _PointerEvent* record);
    void AnchorMouseCallback(unsigned long context, _PointerEvent& record);
    void AnchorMouseSettings();

    void TOIPSettings();
    void TOIPEvent(const _PointerEvent& record);
    ToipRouting& toipRouting() { return theToip; }

    NativeEvents* nativeEventFilter() const { return nativeEvents.get(); }

public slots:
    void OnMonitorWatcher();
    void OnAnchorSampleTimer();
    void OnAnchorReturnTimer();
    void OnDisplayChange();
    void OnDeviceChange();
    void OnDeviceChange2();

protected:
    bool event(QEvent* event) override;

private:
    QString layoutText(const QList<DisplayInfo>& screens) const;
    bool namesDiffer(const QList<DisplayInfo>& screens);
    void publish(const QString& layout, const QList<DisplayInfo>& screens);

    // The timers are children named after their members, so that tests can find them.
    QTimer monitorWatcher;
    std::unique_ptr<NativeEvents> nativeEvents;
    QTimer anchorSampleTimer;
    QTimer anchorReturnTimer;
    bool anchorTouching = false;
    QPoint anchorPrevious;
    QPoint anchorLatest;
    // Samples taken so far, up to 2: a return goes only to a position that was sampled.
    int anchorSamples = 0;
    bool anchorModesSet = false;
    std::set<int> anchorChecked;
    std::set<std::pair<unsigned char, unsigned char>> anchorContacts;
    ToipRouting theToip;
    QTimer deviceChangeTimer;
    // The layout text last published or read from the driver.
    QString mpdPrev;
};
