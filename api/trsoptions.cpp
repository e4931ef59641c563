// TRS controller options: an option's number is its word address; commands are words written
// to the options 0x101 to 0x104.

#include "api/apiboundary.h"
#include "api/eepromexchange.h"

#include <QMutexLocker>

namespace {
const unsigned int kFamilyCode = 0x100;
const short kQuickProbe = 0x00FF;

bool InRange(unsigned int option, unsigned int first, unsigned int last)
{
    return option >= first && option <= last;
}

// The word a command option writes; 0 for an option that is no command.
unsigned int CommandWord(unsigned int option)
{
    switch (option) {
    case 0x101:
        return 0xD011; // recalibrate
    case 0x102:
        return 0xB011; // restart
    case 0x103:
        return 0x1E51; // self test
    case 0x104:
        return 0xD00F; // in-system programming
    default:
        return 0;
    }
}

bool Writable(unsigned int option)
{
    return option == 0x108 || InRange(option, 0x10C, 0x113) || InRange(option, 0x200, 0x20C);
}

bool Readable(unsigned int option)
{
    return option == kFamilyCode || option == 0x103 || InRange(option, 0x105, 0x109) || InRange(option, 0x200, 0x20C);
}
}

unsigned short HXApiSetTRSControllerOption(unsigned char handle, unsigned int option, int value)
{
    return NoThrow<unsigned short>(0, [&]() -> unsigned short {
        if (!HXApiIsDriverConnected())
            return 0;
        unsigned int word = CommandWord(option);
        if (word != 0) {
            if ((value & 0xFFFF) != 0)
                return 0;
        } else if (Writable(option)) {
            word = unsigned(value) & 0xFFFF;
        } else {
            return 0;
        }
        unsigned char bytes[2] = {static_cast<unsigned char>(word & 0xFF), static_cast<unsigned char>(word >> 8)};
        return HXApiWriteTRSEEPROM(handle, bytes, option * 2, 2);
    });
}

unsigned short HXApiGetTRSControllerOption(unsigned char handle, unsigned int option, short* value)
{
    return NoThrow<unsigned short>(0, [&]() -> unsigned short {
        if (!HXApiIsDriverConnected() || !Readable(option) || !value)
            return 0;
        QMutexLocker exchange(&EepromExchange::Lock());
        if (option == kFamilyCode && *value == kQuickProbe) {
            gNoTRSRetry = true;
            *value = 0;
        }
        unsigned char bytes[2] = {static_cast<unsigned char>(*value & 0xFF), static_cast<unsigned char>((*value >> 8) & 0xFF)};
        const unsigned short read = HXApiReadTRSEEPROM(handle, bytes, option * 2, 2);
        *value = static_cast<short>(bytes[0] | (bytes[1] << 8));
        gNoTRSRetry = false;
        return read;
    });
}
