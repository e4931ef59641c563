#pragma once

// Identification of which touch device lies on which monitor and monitor segment: one dialog per
// segment shows a cross, and the device whose touch is held on it is given that monitor and
// segment. The same touch tells whether its calibration is good enough.

#include "calibrate/targetimages.h"

#include <QDialog>

#include <memory>
#include <set>

class QFrame;
class Ui_IdentifyDlg;

namespace calibrate {

// A segment of a monitor in 1/65535 of the monitor's width and height.
struct SegmentArea
{
    int x1 = 0;
    int y1 = 0;
    int x2 = 65535;
    int y2 = 65535;
};

class IdentifyDlg : public QDialog
{
    Q_OBJECT
public:
    // The dialog of one segment (indexes from 0).
    IdentifyDlg(int monitorIndex, int segmentIndex);
    ~IdentifyDlg() override;

    // The whole identification: dialogs where the desktop has several screens or segments (or
    // identifyOnly asks for them), and the decision whether the calibration that follows takes
    // every device. Leaves Escape's code in exitCode.
    static void Identify(bool identifyOnly);

    // The segment map of a monitor (from 1): the global monitor_segment_map.<monitor>, else
    // monitor_segment_map, else "1x1".
    static QString GetMonitorSegmentMap(int monitor);
    // The number of segments of a monitor's map: C × R of "CxR" (digits 1 to 9), the count of a
    // list "x:<count>:..." of at least three fields, else 1.
    static int NumberOfSegments(int monitor);
    static int SegmentCount(const QString& map);
    // Segment segmentIndex (from 0) of a map; the whole monitor for a segment the map does not
    // describe.
    static SegmentArea SegmentRectangle(const QString& map, int segmentIndex);
    // Moves the frame, inside its window on screen monitorIndex, over that segment of the monitor.
    static void SetSegmentFrameGeometry(QFrame* frame, int monitorIndex, int segmentIndex);

    // The calibration after identification takes every device (else only those in the set below).
    static bool theForceCalibration;
    // The devices whose identifying touch was off the cross.
    static std::set<int> theIdentifiedAndInaccurate;
    // The second call that brings the dialog to the front, after it showed (100 ms).
    static int theForegroundMs;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void OnIdentify(int device);
    void OnLiftoff(int device);
    void OnTouchdown();
    void OnSampleComplete();
    void OnForce();
    void OnTimeout();

private:
    bool OnTarget() const;

    std::unique_ptr<Ui_IdentifyDlg> ui;
    int theMonitorIndex;
    int theSegmentIndex;
    bool theSampleTaken = false;
    TargetImages theImages;
};

} // namespace calibrate
