#include "vorn-tuio/tuiocore.h"

#include "vorn-tuio/driverlink.h"
#include "vorn-tuio/mouseemulation.h"
#include "vorn-tuio/touchrouting.h"

#include <atomic>

namespace vorntuio {

namespace {
std::atomic<TuioCore*> theInstance{nullptr};
}

TuioCore::TuioCore()
    : theRouting(std::make_unique<TouchRouting>(*this))
    , theMouseEmulation(std::make_unique<MouseEmulation>(*this))
    , theDriverLink(std::make_unique<DriverLink>(*this))
{
    theInstance = this;
}

TuioCore::~TuioCore()
{
    theInstance = nullptr;
    // The link first: its thread's events reach the other parts.
    theDriverLink.reset();
    theMouseEmulation.reset();
    theRouting.reset();
}

TuioCore* TuioCore::instance()
{
    return theInstance;
}

} // namespace vorntuio
