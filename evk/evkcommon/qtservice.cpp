#include "evk/evkcommon/qtservice.h"

namespace {
QtServiceBase* theInstance = nullptr;
// The application object keeps a reference to its argument count and outlives the service.
int theApplicationArgc = 0;
}

QtServiceBase::QtServiceBase(int argc, char** argv, const QString& name)
    : theArgc(argc)
    , theArgv(argv)
    , theName(name)
{
    theInstance = this;
}

QtServiceBase::~QtServiceBase()
{
    theInstance = nullptr;
}

QtServiceBase* QtServiceBase::instance()
{
    return theInstance;
}

int QtServiceBase::exec()
{
    // The application object outlives the service object, as the shell's does.
    theApplicationArgc = theArgc;
    createApplication(theApplicationArgc, theArgv);
    start();
    const int result = executeApplication();
    stop();
    return result;
}
