/*
 * Turns digitiser records into mouse events on the library's event thread. SimpleTouchCallback
 * hands each record to the process's one SimpleTouch, whose handle() drops records of other
 * contacts, settles which back end is in use and calls postHid or postQuartz. Each back end has
 * its own button flag and last position, from which endConnection can release a button still held.
 * StartSimpleTouch prepares the posters first and registers the callback last.
 */
#include "console/simpletouch.h"

#include "console/accessibilityprompt.h"
#include "console/displaymetrics.h"
#include "console/quartzmouseposter.h"

#include "platform/hideventposter.h"
#include "platform/syntheticinput.h"
#include "vornapiinternal.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStyleHints>

namespace {
const QString kQuartzInterface = QStringLiteral("simpletouch_cg");
const QString kActiveInterface = QStringLiteral("active_touch_interface");

QString driverSetting(unsigned char handle, const QString& name)
{
    return HXApiGetSetting(handle, name);
}

qint64 steadyMs()
{
    // Starts at the first call, so times count up from about 0 and -1 can stand for "not yet" in
    // theLastTime and thePortTried.
    static QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return clock.elapsed();
}

SimpleTouch& processSimpleTouch()
{
    static SimpleTouch simpleTouch;
    return simpleTouch;
}
}

SimpleTouch::SimpleTouch(SettingReader reader, Clock clock, QuartzMousePoster* quartz)
    : theReader(reader ? std::move(reader) : SettingReader(driverSetting))
    , theClock(clock ? std::move(clock) : Clock(steadyMs))
    , theQuartz(quartz ? quartz : &processQuartzPoster())
{
}

bool SimpleTouch::initPort()
{
    // Noted before the attempt, so that a failed open also starts the kPortRetryMs wait.
    thePortTried = theClock();
    thePortOpen = HidEventPoster::instance().open();
    if (!thePortOpen)
        qDebug("No virtual pointer or X session to post mouse events through");
    return thePortOpen;
}

bool SimpleTouch::followContact(const _PointerEvent& record, bool outOfRange)
{
    // While a contact is followed, device, stylus and report must all match, so a second finger's
    // records are dropped.
    if (theFollowing)
        return record.hDevice == theDevice && record.stylus == theStylus && record.sourceReport == theReport;
    // A record that leaves range cannot start a contact; any other claims the pointer, even when
    // it only hovers.
    if (outOfRange)
        return false;
    theFollowing = true;
    theDevice = record.hDevice;
    theStylus = record.stylus;
    theReport = record.sourceReport;
    return true;
}

void SimpleTouch::endConnection()
{
    // Each back end is checked by its own flag, not by theInterface, which may have been read
    // again since the press.
    if (theHidTouching) {
        HidEventPoster::instance().postMouseEvent({HidMouseEvent::LeftMouseUp, theHidX, theHidY});
        theHidTouching = false;
    }
    if (theQuartzTouching) {
        theQuartz->post(SyntheticMouseEvent::LeftMouseUp, theQuartzX, theQuartzY);
        theQuartzTouching = false;
    }
    theFollowing = false;
    theInterfaceRead = false;
    theLastTime = -1;
}

void SimpleTouch::handle(const _PointerEvent& record)
{
    if (record.type == _EventTypeConfiguration) {
        const int subKind = record._pe._configEvent.subKind;
        // A daemon gone mid-touch never sends the lift.
        if (subKind == _ConfigDriverDisconnected || subKind == _ConfigDriverConnected)
            endConnection();
        return;
    }
    if (record.type != _EventTypeDigitiserEvent)
        return;
    const qint64 now = theClock();
    if (record.mousePortOff)
        return;
    // Done at most once per object; the flag is set whatever the setting says, so it is not read
    // again.
    if (!thePromptDone) {
        thePromptDone = true;
        if (theReader(0, QStringLiteral("macos.prompt_for_daemon_permission")) == QLatin1String("1"))
            enableAccessibilityInterface();
    }
    const auto& digitiser = record._pe._digitiserEvent;
    // The range bit counts only where statusValid marks it. A device that does not report range is
    // never out of range.
    const bool reportsRange = digitiser.statusValid & _DigitiserInRange;
    const bool outOfRange = reportsRange && !(digitiser.contactStatus & _DigitiserInRange);
    if (!followContact(record, outOfRange))
        return;

    bool touching = digitiser.contactStatus & _DigitiserTip;
    // Without range reports the lift ends the contact. With them it stays followed while hovering,
    // until it leaves range.
    if (!touching && !reportsRange)
        theFollowing = false;
    // The contact ends, yet this record still goes on to the back end, which needs it to release a
    // held button.
    if (outOfRange) {
        touching = false;
        theFollowing = false;
    }
    if (!theInterfaceRead) {
        theInterface = theReader(record.hDevice, kActiveInterface);
        theInterfaceRead = true;
    }
    // After a record at 1000 ms, one at 1251 reads the back end again and one at 1250 does not.
    // The late record is still posted; the next one chooses the contact anew.
    if (theLastTime >= 0 && now - theLastTime > kPauseMs) {
        theInterface = theReader(record.hDevice, kActiveInterface);
        theFollowing = false;
    }
    theLastTime = now;
    // The poster logs why it cannot open, so a missing device is not asked for on every record.
    if (!thePortOpen && (thePortTried < 0 || now - thePortTried >= kPortRetryMs))
        initPort();

    // Any other text, including the empty one of a failed read, selects the HID system.
    if (theInterface == kQuartzInterface)
        postQuartz(touching, outOfRange, record);
    else
        postHid(touching, outOfRange, record);
}

void SimpleTouch::postHid(bool touching, bool outOfRange, const _PointerEvent& record)
{
    HidEventPoster& poster = HidEventPoster::instance();
    if (!outOfRange) {
        // The HID system takes 16-bit positions.
        theHidX = qint16(record._pe._digitiserEvent.sx);
        theHidY = qint16(record._pe._digitiserEvent.sy);
        // The move goes out before the button event: a press posts LeftMouseDragged and then
        // LeftMouseDown at the same point, a lift MouseMoved and then LeftMouseUp.
        poster.postMouseEvent({touching ? HidMouseEvent::LeftMouseDragged : HidMouseEvent::MouseMoved, theHidX, theHidY});
    }
    // Posts only on a change. Out of range the position was not updated, so the release lands at
    // the last one in range.
    if (touching != theHidTouching) {
        poster.postMouseEvent({touching ? HidMouseEvent::LeftMouseDown : HidMouseEvent::LeftMouseUp, theHidX, theHidY});
        theHidTouching = touching;
    }
}

void SimpleTouch::postQuartz(bool touching, bool outOfRange, const _PointerEvent& record)
{
    const qint32 x = record._pe._digitiserEvent.sx;
    const qint32 y = record._pe._digitiserEvent.sy;
    if (!outOfRange) {
        theQuartzX = float(qint16(x));
        theQuartzY = float(qint16(y));
        theQuartz->post(touching ? SyntheticMouseEvent::LeftMouseDragged : SyntheticMouseEvent::MouseMoved, theQuartzX,
                        theQuartzY);
    }
    // Unlike postHid, the button event takes this record's own position, out of range too, and
    // keeps it for endConnection.
    if (touching != theQuartzTouching) {
        theQuartz->post(touching ? SyntheticMouseEvent::LeftMouseDown : SyntheticMouseEvent::LeftMouseUp, float(x),
                        float(y));
        theQuartzTouching = touching;
        theQuartzX = float(x);
        theQuartzY = float(y);
    }
}

void InitPort()
{
    // The desktop the system poster stretches its device over; without uinput the X server's
    // pointer takes the events (DesktopPlatform).
    HidEventPoster::instance().setDesktop(desktopGeometry());
    // The result can be ignored: after a failure handle() tries again once kPortRetryMs has
    // passed.
    processSimpleTouch().initPort();
}

void StartSimpleTouch()
{
    // Read here, on the GUI thread: the callback runs on the library's event thread.
    processQuartzPoster().setDoubleClickInterval(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    InitPort();
    // From here on handle() may run on the event thread, and it takes no lock.
    HXApiRegisterEvent(0, 0, _EventTypeDigitiserEvent | _EventTypeConfiguration, &SimpleTouchCallback);
}

void EndSimpleTouch()
{
    HXApiUnregisterEvent(&SimpleTouchCallback);
}

void SimpleTouchCallback(unsigned long, _PointerEvent* record)
{
    processSimpleTouch().handle(*record);
}
