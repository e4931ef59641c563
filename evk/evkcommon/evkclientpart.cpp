#include "evk/evkcommon/evkclientpart.h"

#include <QCoreApplication>

#include <atomic>

namespace {
// Installed during static initialisation, read from every thread afterwards.
std::atomic<EVKClientPart*> theInstalled{nullptr};
}

void EVKClientPart::CreateApplication(int& argc, char** argv, EVKAppType)
{
    new QCoreApplication(argc, argv); // lives until the process ends
}

void EVKClientPart::CreateMainWindows()
{
}

void EVKClientPart::InitMainObject(QObject*)
{
    evkMainObjectInitCalled = true;
}

void EVKClientPart::StartRequests(QObject*)
{
}

void EVKClientPart::RequestsStarted(QObject*)
{
}

void EVKClientPart::StopRequests(QObject*)
{
}

bool EVKClientPart::WaitForRequestThread()
{
    return true;
}

void EVKClientPart::LogIn(QObject*, const std::vector<QString>&)
{
}

void EVKClientPart::SetStatusConnected(QObject*, bool)
{
}

void EVKClientPart::Warn(const QString&)
{
}

EVKClientPart& EVKClientPart::Instance()
{
    static EVKClientPart coreOnly;
    EVKClientPart* installed = theInstalled;
    return installed ? *installed : coreOnly;
}

void EVKClientPart::Install(EVKClientPart* part)
{
    theInstalled = part;
}
