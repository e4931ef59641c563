// The commands of TRS controllers: their options, the controller's commands and its debug
// output; the firmware update and the reference creation have files of their own.

#include "utils/utilstrs.h"

#include "utils/utilscommands.h"
#include "appkit/utilsbase/utilsdevices.h"
#include "utils/utilsoutput.h"
#include "utils/utilswait.h"

#include "vornapi.h"
#include "vornapiinternal.h"

#include <cstdlib>

int TrsTimings::secondMs = 1000;
int TrsTimings::unlockMs = 2000;
int TrsTimings::packetPauseMs = 7;
int TrsTimings::refsPollMs = 100;

namespace {
const int kDebugLoopMs = 50;
const int kDebugLineBytes = 16;

struct OptionWord
{
    const char* word;
    unsigned int code;
};

const OptionWord kOptions[] = {
    {"family_code", 256},       {"matrix_size", 261},     {"firmware_version", 262},
    {"status", 263},            {"touch_threshold", 512}, {"touch_gain", 513},
    {"touch_detect_integration", 514}, {"adapt_threshold", 515}, {"filter_limit", 516},
    {"reported_touches", 517},  {"switch_xy", 518},       {"invert_x", 519},
    {"invert_y", 520},          {"x_resolution", 521},    {"y_resolution", 522},
};

// Touched only on the library's event thread once the handler has reset it.
int theDebugBytes = 0;

bool OptionCode(const QByteArray& word, unsigned int& code)
{
    for (const OptionWord& option : kOptions) {
        if (word == option.word) {
            code = option.code;
            return true;
        }
    }
    ErrLine("Invalid option");
    return false;
}

void CBTRSDebug(unsigned long, _PointerEvent* record)
{
    if (!rununtilctrlc)
        return;
    const quint64 count = qMin<quint64>(quint64(record->length), sizeof record->_pe._rawEvent.data);
    QByteArray text;
    for (quint64 i = 0; i < count; ++i) {
        text += QByteArray::number(record->_pe._rawEvent.data[i], 16).toUpper().rightJustified(2, '0') + ' ';
        if (theDebugBytes++ >= kDebugLineBytes) {
            text += "\r\n";
            theDebugBytes = 0;
        }
    }
    Out(text);
    std::fflush(stdout);
}

// The device is of the family, and reachable where its port lets the utility tell.
bool Reachable()
{
    if (!HasProtocol(gSelectedDevice, QStringLiteral("trs"))) {
        ErrLine("Incorrect controller type");
        return false;
    }
    return true;
}

bool PortUsable()
{
    const QString port = HXApiGetSetting(gSelectedDevice, QStringLiteral("port_type"));
    if (port == QLatin1String("usb") && !IsDeviceConnected(gSelectedDevice)) {
        ErrLine("\nController not detected");
        return false;
    }
    if (port == QLatin1String("rs232"))
        ErrLine("\nrs232 device not supported");
    return true;
}

int Get(const Words& words)
{
    unsigned int code = 0;
    unsigned short value = 0;
    if (!OptionCode(words.at(1), code))
        return -1;
    if (!TrsGet(code, value)) {
        ErrLine("Get failed");
        return -1;
    }
    OutLine(QByteArray::number(value));
    return 0;
}

int Set(unsigned int code, int value)
{
    if (TrsSet(code, static_cast<unsigned short>(value)))
        return 0;
    ErrLine("Set failed");
    return -1;
}

int SetOption(const Words& words)
{
    unsigned int code = 0;
    if (!OptionCode(words.at(1), code))
        return -1;
    return Set(code, std::atoi(words.at(2).constData()));
}

int SelfTest()
{
    if (Set(kTrsSelfTest, 0) != 0)
        return -1;
    unsigned short value = 0;
    if (!TrsGet(kTrsSelfTest, value)) {
        ErrLine("Get failed");
        return -1;
    }
    OutLine(QByteArray::number(value));
    return 0;
}

int Debug(const QByteArray& kind)
{
    if (kind != "refs" && kind != "signal")
        return Usage();
    theDebugBytes = 0;
    if (!HXApiRegisterEvent(gSelectedDevice, 0, _EventTypeRaw, CBTRSDebug))
        return FailedWithLastError();
    TrsSet(kind == "refs" ? kTrsDebugRefs : kTrsDebugSignals, kTrsDebugOnOff);
    while (rununtilctrlc)
        InternalApiSleep(kDebugLoopMs);
    TrsSet(kTrsDebugEnd, kTrsDebugOnOff);
    return 0;
}

// The word count each command takes, its command word included.
int WordsOf(const QByteArray& command)
{
    if (command == "trsget" || command == "trsdebug" || command == "trs_mxt_fw_update")
        return 2;
    return command == "trsset" ? 3 : 1;
}
}

bool TrsGet(unsigned int option, unsigned short& value)
{
    short word = 0;
    if (!HXApiGetTRSControllerOption(gSelectedDevice, option, &word))
        return false;
    value = static_cast<unsigned short>(word);
    return true;
}

bool TrsSet(unsigned int option, unsigned short value)
{
    return HXApiSetTRSControllerOption(gSelectedDevice, option, value) != 0;
}

int DoTRS(const Words& words)
{
    if (!Reachable())
        return -1;
    const QByteArray command = words.at(0);
    if (words.size() != WordsOf(command))
        return Usage();
    if (!PortUsable())
        return -1;
    if (command == "trsget")
        return Get(words);
    if (command == "trsset")
        return SetOption(words);
    if (command == "trsrecalibrate")
        return Set(kTrsRecalibrate, 0);
    if (command == "trsrestart" || command == "trsisp") {
        // The controller may drop off the bus before it answers: no answer is no failure here.
        TrsSet(command == "trsrestart" ? kTrsRestart : kTrsProgramming, 0);
        return 0;
    }
    if (command == "trsselftest")
        return SelfTest();
    if (command == "trsdebug")
        return Debug(words.at(1));
    if (command == "trs_mxt_fw_update")
        return TrsFirmwareUpdate(words.at(1));
    return TrsCreateGoldenReferences();
}
