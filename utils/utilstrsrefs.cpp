// The golden references of a TRS controller: a command word starts their creation, and the
// state byte tells how it went.

#include "utils/utilstrs.h"

#include "utils/utilsoutput.h"

#include "vornapiinternal.h"

namespace {
const unsigned int kStateAddress = 0x214;
const unsigned int kCommandAddress = 0x216;
const int kConfirmCount = 10;
const int kPolls = 300;

enum RefsState : unsigned char { kInit = 0, kBusy = 1, kFailed = 2, kDone = 3 };

// The state byte; false when it cannot be read.
bool ReadState(unsigned char& state)
{
    unsigned char bytes[2] = {};
    if (!HXApiReadEEPROM(gSelectedDevice, kStateAddress, sizeof bytes, bytes, kConfirmCount))
        return false;
    state = bytes[0];
    return true;
}

int Fail(const char* message)
{
    ErrLine(message);
    return -1;
}
}

int TrsCreateGoldenReferences()
{
    unsigned char state = 0;
    if (!ReadState(state))
        return Fail("register read failed");
    if (state == kBusy)
        return Fail("device is busy");
    unsigned char command[2] = {0x05, 0xA0};
    if (!HXApiWriteEEPROM(gSelectedDevice, kCommandAddress, sizeof command, command, kConfirmCount))
        return Fail("register write failed");
    for (int poll = 0; poll < kPolls; ++poll) {
        InternalApiSleep(TrsTimings::refsPollMs);
        if (!ReadState(state))
            return Fail("register read failed");
        switch (state) {
        case kDone:
            Out("Success!");
            return 0;
        case kFailed:
            Out("Failed!");
            return -1;
        case kInit:
            Out("unexpected state \"INIT\"");
            return -1;
        default:
            break;
        }
    }
    Out("Timed out!");
    return -1;
}
