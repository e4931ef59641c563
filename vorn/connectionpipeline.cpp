// The touch pipeline of a connection: tip-switch and multi-touch rules, the touch-down filter,
// calibration into the device's segment, de-glitch and low-pass filters, edge adjustment,
// rotation and fixed scale. A report leaves calibrated (calX, calY) for the epilogue, or is
// dropped without any record.

#include "vorn/connection.h"

#include "vorn/globalsettings.h"

#include <climits>
#include <cmath>
#include <limits>

namespace {
// The event's contact as the device's last touching report had it: a lift reported where the
// contact last touched.
void TakeContactOf(DataEvent& event, const DataEvent& last)
{
    event.controllerId = last.controllerId;
    event.location = last.location;
    event.bindKey = last.bindKey;
    event.packet = last.packet;
    event.interfaceNumber = last.interfaceNumber;
    event.endpoint = last.endpoint;
    event.reportId = last.reportId;
    event.reportIndex = last.reportIndex;
    event.rawX = last.rawX;
    event.rawY = last.rawY;
    event.rawZ = last.rawZ;
    event.stylus = last.stylus;
    event.contactStatus = last.contactStatus & ~DataEvent::kTip;
    event.statusValid = last.statusValid;
    event.zValid = last.zValid;
    event.stylusValid = last.stylusValid;
    event.digitiserType = last.digitiserType;
    event.injectFlags = last.injectFlags;
}

// factor * raw, unless that is no number a position can hold.
void Scale(qint64& v, double factor, qint64 raw)
{
    const double scaled = factor * double(qint32(raw));
    if (std::isfinite(scaled) && std::fabs(scaled) < double(std::numeric_limits<qint64>::max()))
        v = qint64(scaled);
}
}

void Connection::PostTouchEvents(DataEvent& event)
{
    if (cache.ignoreTipSwitch != 0 && event.externalLift == 0)
        event.contactStatus |= DataEvent::kTip;
    if (!cache.deviceEnabled || Globals::Instance()->GetSetting(QStringLiteral("enabled")) == QLatin1String("0"))
        return;

    const int contact = int(event.stylus);
    if (cache.ignoreMultiTouch != 0 && multiTouchContact >= 0 && contact != multiTouchContact)
        return;
    multiTouchContact = contact;

    const ContactKey key(static_cast<unsigned char>(event.reportId), event.stylus);
    unsigned char& before = tipState[key];
    event.tipNow = (event.contactStatus & DataEvent::kTip) ? 1 : 0;
    event.tipBefore = (before & DataEvent::kTip) ? 1 : 0;
    const bool downEdge = event.tipNow && !event.tipBefore;

    // The first touchdown_filter touching reports of a touch pass as hover reports.
    if (downEdge) {
        if (cache.touchdownFilter != 0) {
            unsigned char& count = touchdownCount[key];
            const unsigned char old = count;
            count = static_cast<unsigned char>(old + 1);
            if (cache.touchdownFilter > old) {
                event.tipNow = 0;
                event.contactStatus &= ~DataEvent::kTip;
            }
        }
    } else {
        touchdownCount[key] = 0;
    }

    // A pen hovering out of range gives nothing until it touches.
    if (!event.tipBefore && (event.statusValid & DataEvent::kInRange) && !(event.contactStatus & DataEvent::kInRange))
        return;

    if (event.tipNow && !event.tipBefore)
        touchDownTime[contact] = QDateTime::currentDateTimeUtc();

    if (event.tipNow) {
        // Without a lift-off time there is no timer to restart.
        if (liftoffTimer.interval() != INT_MAX)
            liftoffTimer.start();
        lastReport = event;
    } else {
        liftoffTimer.stop();
        multiTouchContact = -1;
        if (event.tipBefore) {
            timedOutContacts.erase(contact);
            touchDownTime.erase(contact);
            if (cache.liftoffIgnoreCoordinates != 0)
                TakeContactOf(event, lastReport);
        }
    }

    event.statusChanged = before ^ event.contactStatus;
    if (!(cache.ignoreTipSwitch != 0 && !(event.contactStatus & DataEvent::kTip) && event.externalLift == 0))
        before = event.contactStatus;

    // Calibration, then the device's part of the range.
    const qint64 a = swapAxes ? event.rawY : event.rawX;
    const qint64 b = swapAxes ? event.rawX : event.rawY;
    qint64 x = a, y = b;
    ((event.injectFlags & _InjectIdealCalibration) ? idealCalibration : calibration).Apply(x, y);
    const CalibratedRect& ref = cache.reference;
    x = ref.x0 + ((ref.x1 - ref.x0) * x) / 65535;
    y = ref.y0 + ((ref.y1 - ref.y0) * y) / 65535;

    deglitch.Filter(contact, event.tipNow, x, y, cache.deglitchCalPoints, cache.deglitchPackets);
    lowPass.Filter(event.stylus, event.contactStatus, x, y, cache.lowPassGain);
    EdgeAdjust(x, y);

    const int angle = cache.activeTouchInterface == QLatin1String("vornvh") ? 0 : cache.screenRotationAngle;
    const qint64 rx = x, ry = y;
    if (angle == 90) {
        x = 65535 - ry;
        y = rx;
    } else if (angle == 180) {
        x = 65535 - rx;
        y = 65535 - ry;
    } else if (angle == 270) {
        x = ry;
        y = 65535 - rx;
    }

    if (cache.hasFixedScaleX)
        Scale(x, cache.fixedScaleX, a);
    if (cache.hasFixedScaleY)
        Scale(y, cache.fixedScaleY, b);

    event.calX = x;
    event.calY = y;
    TouchEventEpilog(event);
}
