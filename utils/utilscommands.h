#pragma once

// The utility's commands and the small routines they share. Each handler takes the whole word
// list (word 0 its command word) and returns the exit status: 0 success, -1 failure or a wrong
// word count; the commands that end in one driver request give 1 when the driver accepted it
// (utils/utilsoutput.h).

#include "appkit/utilsbase/utilsreadsetting.h"
#include "utils/utilsstate.h"

#include "platform/commandwords.h"

#include <QString>

// Prints the usage text on standard output, with the sections of the protocols the driver's
// devices have (all with fullhelp); -1.
int Usage();
// What the utility answers to -h and to a command word it does not know, before or without the
// driver: the usage text with every section; a refusal gives -1.
CommandWords UtilsCommandWords();

// Bytes of a text of hexadecimal digit pairs. An odd length prints "Data format error", a pair
// that is not hexadecimal the usage text; both give an empty array, as does an empty text.
QByteArray HexDataIn(const QByteArray& text);
// The first count bytes as "%2.2X " each, then a line end.
void HexDataOut(const unsigned char* bytes, int count);

// Some device's (or this one's) "eeprom.protocol", in lower case, is the name.
bool IsProtocolInstalled(const QString& name);
bool HasProtocol(unsigned char handle, const QString& name);

// The selected device is one of the driver's; else "Device not found" and false.
bool SelectedDeviceFound();
// The word count is count; else the usage text and false.
bool WordCountIs(const Words& words, int count);
// A word as a decimal integer, 0 when it is not one.
int DecimalOf(const QByteArray& word);
// A device's handle as the listings show it: one leading blank below 10.
QByteArray HandleText(unsigned char handle);
// A command-line word as text, and a text for the console (the local 8-bit encoding).
QString TextOf(const QByteArray& word);
QByteArray Local(const QString& text);


// Selectors
int DoDevice(const Words& words);
int DoSegment(const Words& words);
int DoConnected(const Words& words);
int DoNoDevice(const Words& words);
int DoGlobal(const Words& words);

// Devices and the driver
int DoDevices(const Words& words);
int DoSupported(const Words& words);
int DoConnections(const Words& words);
int DoBootLog(const Words& words);
int DoPnpInfo(const Words& words);
int DoAddDevice(const Words& words);
int DoDelDevice(const Words& words);
int DoMonitors(const Words& words);
int DoUSBDevices(const Words& words);

// Settings
int DoGet(const Words& words);
int DoSet(const Words& words);
int DoSetPlus(const Words& words);
int DoSetMinus(const Words& words);
int DoRemove(const Words& words);
int DoSetAll(const Words& words);
int DoHelp(const Words& words);
int DoDisable(const Words& words);
int DoEnable(const Words& words);
int DoSoundOff(const Words& words);
int DoSoundOn(const Words& words);
int DoToggleSound(const Words& words);
int DoExport(const Words& words);
int DoImport(const Words& words);
int DoImportToolbar(const Words& words);

// Controller reports, calibration, unload
int DoHIDSetFeature(const Words& words);
int DoHIDGetFeature(const Words& words);
int DoWeidaVersion(const Words& words);
int DoCalibReport(const Words& words);
int DoReadEEPROMCal(const Words& words);
int DoUnload(const Words& words);

// Recording, playback and test touches
// "record" ends once this long has passed without a record (tests shorten it).
extern int gRecordIdleMs;
int DoRecord(const Words& words);
int DoPlayback(const Words& words);
int DoPlaybackRaw(const Words& words);
int DoSelfTest(const Words& words);
int DoNotify(const Words& words);

// Event monitors and the raw recording (toolbar_events gets the words after its command word)
int DoTouches(const Words& words);
int DoEvents(const Words& words);
int DoTestToolbarCallback(const Words& rest);
int DoRecordRaw(const Words& words);

// The driver's log and version, controller settings and EEPROM (the EEPROM commands get the
// words after their command word)
int DoFileDebug(const Words& words);
int DoVersion(const Words& words);
int DoTPK(const Words& words);
int DoCalibrate(const Words& words);
int DoWriteEEPROM(const Words& rest);
int DoReadEEPROM(const Words& rest);
int DoTestEEPROM(const Words& rest);

// Diagnostics: "diag" and its bundle run with the user
int DoDiag(const Words& words);
int DoDiagnostics();

// TRS controllers: every trs command word
int DoTRS(const Words& words);
