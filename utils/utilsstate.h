#pragma once

// The utility's process-wide state.

#include <QByteArray>
#include <QList>

#include <csignal>

// A command line, argv[1] onward; word 0 is the command word.
using Words = QList<QByteArray>;

// The device a command acts on: 0 no particular device (driver or global scope), 255 all devices.
extern unsigned char gSelectedDevice;
// Set by "fullhelp": the usage text shows every optional section.
extern bool gFullHelp;
// Cleared by Ctrl+C; the commands that run until then poll it.
extern volatile std::sig_atomic_t rununtilctrlc;

enum : unsigned char { kNoDevice = 0, kAllDevices = 255 };

// The interrupt signal's handler: clears rununtilctrlc and nothing else.
extern "C" void ctrlchandler(int signal);
