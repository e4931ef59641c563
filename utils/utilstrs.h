#pragma once

// The TRS commands' shared pieces: their option codes and controller states, their waits, and
// the option access that prints the commands' failure texts.

#include "utils/utilsstate.h"

#include <QByteArray>

// The waits of the firmware update and of the reference creation, in milliseconds, with the
// controller's defaults; a test shortens them.
struct TrsTimings
{
    static int secondMs;      // 1000: the update's one-second steps (its polls and dots)
    static int unlockMs;      // 2000: after the unlock packet
    static int packetPauseMs; // 7: after each frame packet
    static int refsPollMs;    // 100: between the reference state reads
};

// Option codes of the commands beside the option words.
enum TrsOption : unsigned int {
    kTrsRecalibrate = 257,
    kTrsRestart = 258,
    kTrsSelfTest = 259,
    kTrsProgramming = 260,
    kTrsMode = 264,
    kTrsBootStatus = 265,
    kTrsDebugEnd = 268,
    kTrsDebugRefs = 274,
    kTrsDebugSignals = 275,
};

// The controller's mode (kTrsMode) and its bootloader's status (kTrsBootStatus).
enum TrsMode : unsigned short { kTrsModeChanging = 1, kTrsModeBootloader = 2, kTrsModeApplication = 3 };
enum TrsStatus : unsigned short {
    kTrsWaitingUnlock = 1,
    kTrsWaitingFrame = 2,
    kTrsCrcError = 4,
    kTrsFrameAccepted = 5,
};

const unsigned short kTrsEnterBootloader = 0xA001;
const unsigned short kTrsDebugOnOff = 0xC001;

// One option of the selected device: false when the client API refused.
bool TrsGet(unsigned int option, unsigned short& value);
bool TrsSet(unsigned int option, unsigned short value);

// The firmware update and the reference creation; their exit status.
int TrsFirmwareUpdate(const QByteArray& path);
int TrsCreateGoldenReferences();
