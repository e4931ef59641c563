#include "utils/utilsstate.h"

unsigned char gSelectedDevice = kNoDevice;
bool gFullHelp = false;
volatile std::sig_atomic_t rununtilctrlc = 1;

extern "C" void ctrlchandler(int)
{
    rununtilctrlc = 0;
}
