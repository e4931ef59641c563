// The touch event epilogue of a connection: the records of a calibrated report (positions,
// touch and lift notices, sounds, the digitiser record), the contact time-out, the sample-rate
// limiter, the delta filter, the assisted double click, the click modes and the reminder to
// configure the monitors; then the routing of each digitiser record.

#include "vorn/connection.h"

#include "vorn/globalsettings.h"
#include "vorn/osxtouch.h"
#include "vorn/pipeline/pipelineoutput.h"
#include "vorn/pipeline/screenposition.h"

#include "evk/evkcommon/evkfileutils.h"

#include <QTime>

#include <cstdlib>
#include <cstring>

namespace {
// Turns one calibrated report into records and decides who receives them. TouchEventEpilog lets
// toolbars claim the report first, then posts coordinates, touch or lift notices and sounds. Only
// after that does the digitiser record face the time-out, the sample-rate limiter and the delta
// filter, so a report dropped there has still produced its notices. What survives may be moved by
// the double-click assistance and reshaped by the click mode. Digitiser records leave through
// PostTouchEventsActual, which offers them to interactive touch, then the clients, then the system
// pointer.
const int kDayMs = 24 * 60 * 60 * 1000;

// An injected report can switch the mouse port on for itself, but only with both flags set;
// _InjectMousePort without _InjectInjected changes nothing.
bool MousePortOn(PipelineOutput& output, const DataEvent& event)
{
    const quint32 forced = _InjectInjected | _InjectMousePort;
    return output.IsMousePortInterfaceEnabled() || (event.injectFlags & forced) == forced;
}

// The status bits of a touch or pen in the record's layout: bits 0, 1 and 3 as decoded, and for
// a pen invert in bit 2 and eraser in bit 4 (decoded the other way round).
quint8 RecordStatus(quint8 decoded, qint32 digitiserType)
{
    const quint8 common = decoded & (DataEvent::kTip | DataEvent::kBarrel | DataEvent::kInRange);
    if (digitiserType == _DigitiserTypeTouch)
        return common;
    // Invert and eraser are translated by name because the two layouts swap their positions;
    // copying the decoded bits would report an inverted pen as an erasing one.
    if (digitiserType == _DigitiserTypePen)
        return common | ((decoded & DataEvent::kInvert) ? _DigitiserInvert : 0)
               | ((decoded & DataEvent::kEraser) ? _DigitiserEraser : 0);
    return decoded;
}

bool Injected(const DataEvent& event)
{
    return event.injectFlags & _InjectInjected;
}

// Works on a copy, so one report can yield several records. The two flags are independent: true,
// true is a press; false, true a release; false, false a move without contact.
_PointerEvent WithTip(_PointerEvent record, bool tip, bool tipChanged)
{
    auto& digitiser = record._pe._digitiserEvent;
    digitiser.contactStatus = tip ? (digitiser.contactStatus | _DigitiserTip) : (digitiser.contactStatus & ~_DigitiserTip);
    digitiser.statusChanged =
        tipChanged ? (digitiser.statusChanged | _DigitiserTip) : (digitiser.statusChanged & ~_DigitiserTip);
    return record;
}
}

void Connection::TouchEventEpilog(DataEvent& event)
{
    PipelineOutput& output = PipelineOutput::Instance();
    Globals* globals = Globals::Instance();
    const bool mousePortOn = MousePortOn(output, event);
    const bool calibrating = output.IsCalibrateRunning();
    // During calibration toolbars are not consulted, so a touch inside a toolbar area still
    // produces its records.
    if (!calibrating && ProcessToolbar(event, mousePortOn))
        return;

    // A monitor the layout does not have: the records name monitor 1.
    if (cache.monitorNumber > globals->GetSetting(QStringLiteral("monitorsetupcount")).toInt() && cache.monitorNumber != 1) {
        // The typed cache and the settings map are changed together so that they keep agreeing.
        // The test against 1 above keeps an empty or zero monitor count from rewriting the value
        // on each report.
        cache.monitorNumber = 1;
        settings[QStringLiteral("monitor_number")] = QStringLiteral("1");
    }

    const _PointerEvent header = RecordHeader(event, mousePortOn, calibrating);
    const ScreenPosition position = ScreenPositionOf(qint32(event.calX), qint32(event.calY), cache.monitor);
    // An injected report without _InjectPositions skips the coordinate, logical and physical
    // records, but can still sound and still yields a digitiser record.
    const bool noPositions = Injected(event) && !(event.injectFlags & _InjectPositions);
    if (!noPositions) {
        _PointerEvent xy = header;
        auto& member = xy._pe._xyEvent;
        member.rx = event.rawX;
        member.ry = event.rawY;
        member.cx = qint32(event.calX);
        member.cy = qint32(event.calY);
        member.sx = position.sx;
        member.sy = position.sy;
        member.ix = position.ix;
        member.iy = position.iy;
        xy.type = _EventTypeXYNoMask;
        output.PostEvent(xy);
        xy.type = _EventTypeXY;
        output.PostEvent(xy);
    }

    // Both are false for a move or a hover, which therefore gets neither notices nor a sound.
    const bool down = event.tipNow && !event.tipBefore;
    const bool lift = !event.tipNow && event.tipBefore;
    if (down || lift) {
        if (!noPositions) {
            _PointerEvent logical = header;
            logical.type = _EventTypeLogicalEvent;
            logical._pe._logicalEvent.button = 1;
            logical._pe._logicalEvent.state = down ? 1 : 0;
            output.PostEvent(logical);
            _PointerEvent physical = header;
            physical.type = _EventTypePhysicalEvent;
            physical._pe._physicalEvent.to = down ? 1 : 0;
            output.PostEvent(physical);
        }
        const int sound = down ? cache.soundTouch : cache.soundLift;
        if (sound != 0) {
            _PointerEvent record = header;
            record.type = _EventTypeSound;
            record._pe._soundEvent.sound = sound;
            output.PostEvent(record);
        }
    }

    _PointerEvent record = DigitiserRecord(header, event, position);
    // The time-out comes first, so a timed-out contact no longer touches the state of the limiter
    // or the delta filter.
    if (ContactTimedOut(record, event))
        return;
    const bool edge = event.tipNow != event.tipBefore;
    if (!sampleRate.Pass(record.stylus, cache.sampleRate, edge))
        return;
    // Running after the limiter, the delta filter compares with the last report that passed the
    // limiter, not with one it discarded.
    if (cache.deltaMode != 0 && DeltaUnchanged(record, edge))
        return;
    // Calibration forces mode 0, so the press and release reach the outputs as they happened.
    const int clickMode = calibrating ? 0 : cache.clickMode;
    if (cache.assistedDoubleClickTimeMs != 0)
        AssistDoubleClick(record);
    // The double-click assistance has already run, so presses and releases made by the click modes
    // carry the adjusted position.
    RouteClickMode(clickMode, record, event);
    ConfigureReminder(record);
    // Mode 3 clears the tip but keeps the changed bit: a touch-down leaves as tip 0, changed 1,
    // and a move as tip 0, changed 0. The reminder above needs the record with its real tip state.
    if (clickMode == 3)
        PostTouchEventsActual(WithTip(record, false, record._pe._digitiserEvent.statusChanged & _DigitiserTip), event);
}

_PointerEvent Connection::RecordHeader(const DataEvent& event, bool mousePortOn, bool calibrating) const
{
    _PointerEvent header;
    // Callers copy this header and fill in one member of the record, so clearing everything here
    // keeps stray bytes out of the fields they leave alone.
    std::memset(&header, 0, sizeof header);
    header.hDevice = static_cast<quint8>(connectionId.toInt());
    header.stylus = static_cast<quint8>(event.stylus);
    header.mousePortOff = mousePortOn ? 0 : 1;
    header.deviceReport = 1;
    header.sourceInterface = static_cast<quint8>(event.interfaceNumber);
    header.sourceEndpoint = static_cast<quint8>(event.endpoint);
    header.sourceReport = static_cast<quint8>(event.reportId);
    header.calibrating = calibrating ? 1 : 0;
    header.monitorNumber = static_cast<quint8>(cache.monitorNumber);
    return header;
}

_PointerEvent Connection::DigitiserRecord(const _PointerEvent& header, const DataEvent& event,
                                          const ScreenPosition& position) const
{
    _PointerEvent record = header;
    record.type = _EventTypeDigitiserEvent;
    auto& digitiser = record._pe._digitiserEvent;
    const bool touchOrPen = event.digitiserType == _DigitiserTypeTouch || event.digitiserType == _DigitiserTypePen;
    digitiser.contactStatus = touchOrPen ? RecordStatus(event.contactStatus, event.digitiserType) : 0;
    // With the tip switch ignored, each report counts as touching unless it carries an external
    // lift. Only the status is forced; the changed bits still come from the event.
    if (cache.ignoreTipSwitch != 0 && event.externalLift == 0)
        digitiser.contactStatus |= _DigitiserTip;
    // One layout in the whole record: the changed and valid bits follow the status bits.
    digitiser.statusChanged = RecordStatus(event.statusChanged, event.digitiserType);
    digitiser.statusValid = RecordStatus(event.statusValid, event.digitiserType);
    digitiser.sx = position.sx;
    digitiser.sy = position.sy;
    digitiser.ix = position.ix;
    digitiser.iy = position.iy;
    digitiser.x = qint32(event.calX);
    digitiser.y = qint32(event.calY);
    digitiser.zValid = event.zValid;
    digitiser.stylusValid = event.stylusValid;
    digitiser.z = event.rawZ;
    digitiser.digitiserType = static_cast<quint8>(event.digitiserType);
    // Raw injection replaces both the device and the interactive coordinates, while sx and sy keep
    // the calculated screen position.
    if (event.injectFlags & _InjectRawCoordinates) {
        digitiser.x = digitiser.ix = event.rawX;
        digitiser.y = digitiser.iy = event.rawY;
    }
    return record;
}

// A contact held down longer than contact_timeout_secs gets one synthetic lift, then nothing
// until it really lifts.
bool Connection::ContactTimedOut(const _PointerEvent& record, const DataEvent& event)
{
    const int limit = cache.contactTimeoutSecs;
    if (limit == 0)
        return false;
    const int contact = int(event.stylus);
    if (timedOutContacts.count(contact))
        return true;
    const auto down = touchDownTime.find(contact);
    // The comparison is in whole seconds and the limit itself still passes: with a limit of 10,
    // the lift comes at 11. A contact without a recorded touch-down does not time out.
    if (down == touchDownTime.end() || down->second.secsTo(QDateTime::currentDateTimeUtc()) <= limit)
        return false;
    // This lift bypasses the click mode, so it is posted in modes that would otherwise hold it
    // back.
    PostTouchEventsActual(WithTip(record, false, true), event);
    timedOutContacts.insert(contact);
    return true;
}

// Drops a report whose position equals the last one kept for the contact: after 500, 300 the same
// point is dropped and 501, 300 passes. A touch-down or lift passes even without movement, since
// losing it would leave a press unfinished.
bool Connection::DeltaUnchanged(const _PointerEvent& record, bool edge)
{
    const std::pair<int, int> now(int(record._pe._digitiserEvent.ix), int(record._pe._digitiserEvent.iy));
    // A contact seen for the first time starts at 0, 0 here.
    std::pair<int, int>& last = deltaLast[record.stylus];
    if (!edge && last == now)
        return true;
    last = now;
    return false;
}

// A second tap, and every report within the window and the distance, lands where the touch-down
// that opened the window did.
void Connection::AssistDoubleClick(_PointerEvent& record)
{
    const int now = QTime::currentTime().msecsSinceStartOfDay();
    auto& digitiser = record._pe._digitiserEvent;
    const bool touchDown = (digitiser.statusChanged & _DigitiserTip) && (digitiser.contactStatus & _DigitiserTip);
    // Initially the expiry is -1, so the first touch-down opens a window. With 500 ms, one at 1000
    // sets 1500; a tap at 1400 is then tested for distance without extending the window, and one
    // at 1501 opens a new window.
    if (touchDown && now > doubleClickExpiry) {
        doubleClickExpiry = (now + cache.assistedDoubleClickTimeMs) % kDayMs;
        doubleClickDown = record;
        return;
    }
    const auto& first = doubleClickDown._pe._digitiserEvent;
    const int width = cache.assistedDoubleClickWidthPixels;
    // Each axis is tested separately, so the area is a square: with a width of 4, offsets of 4 and
    // 4 match, but 5 and 0 do not.
    if (now <= doubleClickExpiry && std::abs(digitiser.sx - first.sx) <= width && std::abs(digitiser.sy - first.sy) <= width) {
        digitiser.sx = first.sx;
        digitiser.sy = first.sy;
        digitiser.ix = first.ix;
        digitiser.iy = first.iy;
        digitiser.x = first.x;
        digitiser.y = first.y;
    }
}

void Connection::RouteClickMode(int clickMode, const _PointerEvent& record, const DataEvent& event)
{
    // The edges come from the event, because the record's tip may have been forced on by
    // ignoreTipSwitch.
    const bool down = event.tipNow && !event.tipBefore;
    const bool lift = !event.tipNow && event.tipBefore;
    switch (clickMode) {
    case 0:
        PostTouchEventsActual(record, event);
        break;
    case 1: // moves while touching, the click at the lift
        if (lift) {
            PostTouchEventsActual(WithTip(record, true, true), event);
            EVKSleep(theClickPauseMs);
            PostTouchEventsActual(WithTip(record, false, true), event);
        } else if (down || (record._pe._digitiserEvent.contactStatus & _DigitiserTip)) {
            // The finger's movement is passed on as a move without contact. Hover reports without
            // a tip post nothing in this mode.
            PostTouchEventsActual(WithTip(record, false, false), event);
        }
        break;
    case 2: // the click at the touch-down, nothing else
        if (down) {
            PostTouchEventsActual(WithTip(record, true, true), event);
            EVKSleep(theClickPauseMs);
            PostTouchEventsActual(WithTip(record, false, true), event);
        }
        break;
    default: // 3 routes after the reminder; other modes route nothing
        break;
    }
}

// Acts only on a lift, so neither message interrupts a touch in progress.
void Connection::ConfigureReminder(const _PointerEvent& record)
{
    const auto& digitiser = record._pe._digitiserEvent;
    if ((digitiser.contactStatus & _DigitiserTip) || !(digitiser.statusChanged & _DigitiserTip))
        return;
    PipelineOutput& output = PipelineOutput::Instance();
    Globals* globals = Globals::Instance();
    const int autoconfigure = globals->GetSetting(QStringLiteral("autoconfigure")).toInt();
    if (theAutoconfigureNeeded && autoconfigure != 0) {
        // Clearing the flag makes one layout change ask once. While autoconfigure is 0 the request
        // stays pending.
        theAutoconfigureNeeded = false;
        output.PostConfiguration(_ConfigAutoconfigure);
    }
    // Shared by all connections. Starting 120 seconds back lets the first qualifying lift show the
    // message at once; later ones wait at least 61 seconds.
    static QDateTime lastTime = QDateTime::currentDateTimeUtc().addSecs(-120);
    if (autoconfigure == 0 && globals->GetSetting(QStringLiteral("monitorsetupcount")).toInt() >= 2 && cache.identified == 0
        && !output.IsCalibrateRunning() && lastTime.secsTo(QDateTime::currentDateTimeUtc()) >= 61) {
        output.PostDeviceStatusMessage(QStringLiteral("Please run configure"), 1);
        lastTime = QDateTime::currentDateTimeUtc();
    }
}

void Connection::PostTouchEventsActual(const _PointerEvent& record, const DataEvent& event)
{
    PipelineOutput& output = PipelineOutput::Instance();
    const bool mousePortOn = MousePortOn(output, event);
    // A false result ends the routing: neither the clients nor the system pointer see the record.
    if (!interactiveTouch.ProcessDigitiserEvent(record))
        return;
    // Injected records reach clients only on request, but either way they continue to the pointer
    // checks below.
    if (!Injected(event) || (event.injectFlags & _InjectToClients))
        output.PostEvent(record);
    // A user-session client routes the device's touches.
    if (!Globals::Instance()->GetSetting(QStringLiteral("toip.routing")).isEmpty() && cache.virtualDevice == 0)
        return;
    if (!mousePortOn)
        return;
    OSXTouch* poster = OSXTouch::Instance();
    // While clients are connected the daemon only finishes a press it began itself.
    if (output.AnyConnected() && !poster->buttonDown)
        return;
    poster->PostTouchEvent(record);
}
