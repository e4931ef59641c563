/*
 * Turns a macOS minor version into a generator object: the version is clamped to a release, and
 * the release picks the class. A factory that has been set replaces both steps and gets the
 * version unclamped.
 */
#include "vorn-gestures/output/multitoucheventgenerator.h"

#include "vorn-gestures/output/generators/multitoucheventgenerator10_10.h"
#include "vorn-gestures/output/generators/multitoucheventgenerator10_6.h"
#include "vorn-gestures/output/generators/multitoucheventgenerator10_8.h"

#include <QMutex>

namespace {
QMutex gFactoryLock;
MultitouchEventGeneratorFactory gFactory;
}

int multitouchGeneratorRelease(int macOSMinorVersion)
{
    // Version 5 gives 0, for which the release switch returns null; version 15 gives 12.
    if (macOSMinorVersion < 6)
        return 0;
    return qMin(macOSMinorVersion, 12);
}

std::unique_ptr<MultitouchEventGenerator> createMultitouchEventGenerator(int macOSMinorVersion)
{
    {
        // The factory also runs under this lock, which is not recursive, so it must not call back
        // into this function or the setter.
        QMutexLocker lock(&gFactoryLock);
        if (gFactory)
            return gFactory(macOSMinorVersion);
    }
    return createReleaseMultitouchEventGenerator(multitouchGeneratorRelease(macOSMinorVersion));
}

std::unique_ptr<MultitouchEventGenerator> createReleaseMultitouchEventGenerator(int release)
{
    switch (release) {
    case 6: return std::make_unique<MultitouchEventGenerator10_6>();
    case 7: return std::make_unique<MultitouchEventGenerator10_7>();
    case 8: return std::make_unique<MultitouchEventGenerator10_8>();
    case 9: return std::make_unique<MultitouchEventGenerator10_9>();
    case 10: return std::make_unique<MultitouchEventGenerator10_10>();
    case 11: return std::make_unique<MultitouchEventGenerator10_11>();
    case 12: return std::make_unique<MultitouchEventGenerator10_12>();
    default: return nullptr;
    }
}

void setMultitouchEventGeneratorFactory(MultitouchEventGeneratorFactory factory)
{
    // An empty factory is a valid argument: it fails the test in the create function, and the
    // release classes are used again.
    QMutexLocker lock(&gFactoryLock);
    gFactory = std::move(factory);
}
