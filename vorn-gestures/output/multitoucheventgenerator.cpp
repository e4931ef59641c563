#include "vorn-gestures/output/multitoucheventgenerator.h"

#include "vorn-gestures/output/recordingmultitoucheventgenerator.h"

#include <QMutex>

namespace {
QMutex gFactoryLock;
MultitouchEventGeneratorFactory gFactory;
}

int multitouchGeneratorRelease(int macOSMinorVersion)
{
    if (macOSMinorVersion < 6)
        return 0;
    return qMin(macOSMinorVersion, 12);
}

std::unique_ptr<MultitouchEventGenerator> createMultitouchEventGenerator(int macOSMinorVersion)
{
    {
        QMutexLocker lock(&gFactoryLock);
        if (gFactory)
            return gFactory(macOSMinorVersion);
    }
    const int release = multitouchGeneratorRelease(macOSMinorVersion);
    if (release == 0)
        return nullptr;
    // The releases' record builders are not written yet: the recording generator stands in for
    // each of them, so the gesture steps are kept, not lost.
    return std::make_unique<RecordingMultitouchEventGenerator>(release);
}

void setMultitouchEventGeneratorFactory(MultitouchEventGeneratorFactory factory)
{
    QMutexLocker lock(&gFactoryLock);
    gFactory = std::move(factory);
}
