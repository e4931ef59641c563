/*
 * Builds timed touch reports, plays them through a gesture analyzer and collects what it
 * recognises. stroke() and hold() each produce one contact's reports, merged() interleaves several
 * contacts, and play() feeds the result in, moving the manual clock to each report's time, so its
 * input should already be in time order. Gestures reach theReports by two routes, the read-back
 * after a touch and the analyzer's callback, and summary() condenses that list into text a test
 * can compare.
 */
#include "touchsequence.h"

#include <algorithm>

namespace touches {
QVector<TouchReport> stroke(int id, QPointF from, QPointF to, double start, double end, int moves, bool lift,
                            double pressure)
{
    QVector<TouchReport> reports{{id, HXStylusDown, from.x(), from.y(), pressure, start}};
    // With start 0, end 100 and 4 moves, the moves fall at 25, 50, 75 and 100, so the last one
    // shares its place and time with the lift. With 0 moves the loop is skipped and nothing is
    // divided by zero.
    for (int i = 1; i <= moves; ++i) {
        const double t = double(i) / moves;
        const QPointF at = from + (to - from) * t;
        reports.append({id, HXStylusMoved, at.x(), at.y(), pressure, start + (end - start) * t});
    }
    if (lift)
        reports.append({id, HXStylusUp, to.x(), to.y(), pressure, end});
    return reports;
}

QVector<TouchReport> hold(int id, QPointF at, double start, double end, double every, bool lift)
{
    QVector<TouchReport> reports{{id, HXStylusDown, at.x(), at.y(), -1, start}};
    // The end itself is left out: from 0 to 100 every 25, the moves come at 25, 50 and 75 and the
    // lift at 100. The interval must be above zero or t never reaches end.
    for (double t = start + every; t < end; t += every)
        reports.append({id, HXStylusMoved, at.x(), at.y(), -1, t});
    if (lift)
        reports.append({id, HXStylusUp, at.x(), at.y(), -1, end});
    return reports;
}

QVector<TouchReport> merged(const QVector<QVector<TouchReport>>& contacts)
{
    QVector<TouchReport> all;
    for (const QVector<TouchReport>& contact : contacts)
        all += contact;
    // The sort has to be stable: a stroke's last move and its lift carry the same time, and the
    // lift must stay behind the move.
    std::stable_sort(all.begin(), all.end(), [](const TouchReport& a, const TouchReport& b) { return a.time < b.time; });
    return all;
}
}

void RecogniserSettings::applyTo(HXGestureAnalyzer& analyzer) const
{
    analyzer.setPressTime(pressTime);
    analyzer.setDoubleTapTime(doubleTapTime);
    analyzer.setTwoFingerDoubleTapTime(twoFingerDoubleTapTime);
    analyzer.setThreeFingerDoubleTapTime(threeFingerDoubleTapTime);
    analyzer.setDragPixelThreshold(dragPixelThreshold);
    analyzer.setSensitivity(sensitivity);
    analyzer.setForcePress(forcePress, forcePressActivation, forcePressDeactivation);
    analyzer.setAllowSwitchingGestures(allowSwitching);
    analyzer.setJitterSmoothing(1.0);
    analyzer.setDetectionDelay(detectionDelay);
    analyzer.setSwipeFactors(swipeThresholdFactor, 1.0);
}

// thePlatform is declared ahead of theAnalyzer, so it exists when the analyzer is given it. The
// recorder's address goes along as the callback's integer argument, so the recorder must stay
// where it was built.
GestureRecorder::GestureRecorder(const RecogniserSettings& settings, const QRect& screen, double widthMm,
                                 double heightMm, int sourceIndex)
    : thePlatform(new ManualPlatform)
    , theAnalyzer(thePlatform, &GestureRecorder::callback, qintptr(this), screen, widthMm, heightMm, sourceIndex)
{
    settings.applyTo(theAnalyzer);
}

void GestureRecorder::callback(HXGestureType type, HXGestureState state, qintptr self, HXGestureData data)
{
    auto* recorder = reinterpret_cast<GestureRecorder*>(self);
    recorder->theReports.append({type, state, true, recorder->thePlatform->now(), data});
}

void GestureRecorder::play(const QVector<TouchReport>& reports)
{
    for (const TouchReport& report : reports) {
        // The clock moves first, so gestures from timeouts due by then are recorded before this
        // touch is added.
        thePlatform->advanceTo(report.time);
        HXStylus contact;
        contact.kind = HXStylusKindFinger;
        contact.state = report.state;
        contact.position = {report.x, report.y};
        contact.screenPosition = theAnalyzer.toPixels(contact.position);
        contact.pressure = report.pressure;
        theAnalyzer.addTouch(report.id, contact);
        ReportedGesture gesture{HXGestureNone, HXGestureStateNone, false, report.time, {}};
        if (theAnalyzer.currentGesture(gesture.type, gesture.state, gesture.data))
            theReports.append(gesture);
        theUpdates.append(gesture);
    }
}

QString GestureRecorder::summary() const
{
    QStringList parts;
    for (const ReportedGesture& gesture : theReports) {
        const QString part = QStringLiteral("%1 %2%3")
                                 .arg(gestureTypeName(gesture.type))
                                 .arg(gesture.state)
                                 .arg(gesture.fromTimer ? QStringLiteral(" timer") : QString());
        // Neighbouring changed reports with the same text collapse into one, while other states
        // are listed each time. A changed report from a timer differs in text from one read back
        // after a touch, so both appear.
        if (parts.isEmpty() || parts.last() != part || gesture.state != HXGestureStateChanged)
            parts.append(part);
    }
    return parts.join(QStringLiteral(", "));
}
