// Two-point calibration from the console: the raw position of the fifth sample of a touch on
// the top-left and on the bottom-right corner becomes the device's calibration.

#include "utils/utilscommands.h"
#include "utils/utilsoutput.h"
#include "utils/utilswait.h"

#include "vornapi.h"

#include <QCoreApplication>
#include <QPoint>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace {
const int kPointSample = 5;
const int kSamplesBeforeLift = 8;
const int kPollMs = 1;

// Written by the callback on the library's thread, read by the command.
std::atomic<bool> theCalibrationTouching{false};
std::atomic<int> theSamples{0};
std::mutex thePointMutex;
QPoint thePoint;

void CBFuncCalibrate(unsigned long, _PointerEvent* record)
{
    if (record->type == _EventTypeLogicalEvent) {
        theCalibrationTouching = record->_pe._logicalEvent.button != 0 && record->_pe._logicalEvent.state != 0;
    } else if (record->type == _EventTypeXYNoMask && ++theSamples == kPointSample) {
        std::lock_guard<std::mutex> lock(thePointMutex);
        thePoint = QPoint(record->_pe._xyEvent.rx, record->_pe._xyEvent.ry);
    }
}

// Prompts for the corner and waits for its touch to end; false on Ctrl+C.
bool TakePoint(int number, const char* corner, QPoint& point)
{
    const QByteArray word = QCoreApplication::translate("QWidget", corner).toLatin1();
    // Counted from zero before the prompt: a touch that follows the prompt at once is counted whole.
    theSamples = 0;
    std::printf("Calibrating point %d of %d Please touch the %s corner of the screen\n", number, 2, word.constData());
    std::fflush(stdout);
    while (theSamples < kSamplesBeforeLift || theCalibrationTouching) {
        if (!SleepUnlessInterrupted(kPollMs))
            return false;
    }
    std::lock_guard<std::mutex> lock(thePointMutex);
    point = thePoint;
    return true;
}

void SetDeviceInt(const char* name, int value)
{
    HXApiSetSettingFromInt(gSelectedDevice, name, value, 1);
}
}

int DoCalibrate(const Words& words)
{
    if (!WordCountIs(words, 1) || !SelectedDeviceFound())
        return -1;
    HXApiMousePortInterfaceEnable(0, 0);
    HXApiRegisterEvent(gSelectedDevice, 0, _EventTypeLogicalEvent | _EventTypeXYNoMask, CBFuncCalibrate);
    theCalibrationTouching = false;
    QPoint first;
    QPoint second;
    // Ctrl+C leaves the device's calibration as it was.
    const bool taken = TakePoint(1, QT_TRANSLATE_NOOP("QWidget", "top left"), first)
                       && TakePoint(2, QT_TRANSLATE_NOOP("QWidget", "bottom right"), second);
    if (taken) {
        SetDeviceInt("calibration_margin", 0);
        SetDeviceInt("calibration_points", 2);
        SetDeviceInt("calx0", first.x());
        SetDeviceInt("caly0", first.y());
        SetDeviceInt("calx1", second.x());
        SetDeviceInt("caly1", second.y());
    }
    HXApiMousePortInterfaceEnable(0, 1);
    return taken ? 0 : -1;
}
