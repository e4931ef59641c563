#include "evk/client/altkeymonitor.h"

AltKeyMonitor* AltKeyMonitor::theInstance = nullptr;

AltKeyMonitor* AltKeyMonitor::Instance()
{
    if (!theInstance)
        theInstance = new AltKeyMonitor;
    return theInstance;
}

bool AltKeyMonitor::eventFilter(QObject*, QEvent*)
{
    return false;
}
