#pragma once

#include <QRecursiveMutex>

#include <memory>

namespace vorntuio {

class DriverLink;
class MouseEmulation;
class TouchRouting;

// The state of one running TUIO app: the worker mutex and the parts it guards. The program makes
// one at start and keeps it to the end; the driver's callbacks reach it through instance().
class TuioCore
{
public:
    TuioCore();
    // The driver link's thread must have been stopped (DriverLink::disconnectFromDriver).
    ~TuioCore();

    TuioCore(const TuioCore&) = delete;
    TuioCore& operator=(const TuioCore&) = delete;

    // The living core; null before the first and after the last.
    static TuioCore* instance();

    // Guards the server map, the device records, the output flags and the mouse-emulation state.
    QRecursiveMutex& workerMutex() { return theMutex; }
    DriverLink& driverLink() { return *theDriverLink; }
    TouchRouting& routing() { return *theRouting; }
    MouseEmulation& mouseEmulation() { return *theMouseEmulation; }

private:
    QRecursiveMutex theMutex;
    std::unique_ptr<TouchRouting> theRouting;
    std::unique_ptr<MouseEmulation> theMouseEmulation;
    std::unique_ptr<DriverLink> theDriverLink;
};

} // namespace vorntuio
