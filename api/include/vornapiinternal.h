#pragma once

// The C++ side of the client API, for the suite's own programs: Qt-string forms of reading and
// writing one setting, the generic request through which any API operation can be sent, the
// internal operations, the diagnostics steps and the controller EEPROM and TRS access.
// Requests are built with EVKArgs and replies read with EVKParsedArgs, which the library
// exports ("evk/evkcommon/evkargs.h", "evk/evkcommon/evkparsedargs.h").
//
// Texts go to the daemon as UTF-8. Functions without a result report a failure only through
// the last error text (HXApiGetLastError).

#include "vornapi.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class QTemporaryDir;
class QZipWriter;

// The setting's value (handle 0: global), or the empty text when it has none or the call failed.
VORNAPI_EXPORT QString HXApiGetSetting(unsigned char handle, const QString& name);
// Writes a text value as HXApiSetSetting does; the texts reach the daemon unchanged.
VORNAPI_EXPORT unsigned short HXApiSetSetting(unsigned char id, const QString& name, const QString& value,
                                              unsigned short isDevice);

// Sends one API operation: argsText holds its name=value items (UTF-8, "mode" among them)
// joined with the character 0x04, as EVKArgs::AsString(items, 0x04) writes them; empty items are
// dropped. On success reply receives the reply's argument vector in its wire form (read it with
// EVKParsedArgs) and the result is 1; on failure reply is left as it was.
VORNAPI_EXPORT unsigned short InternalApiGeneric(const char* argsText, QByteArray& reply);
// The same toward a named target (the empty name: the local daemon).
VORNAPI_EXPORT unsigned short InternalApiGenericWithTarget(const QString& target, const char* argsText,
                                                           QByteArray& reply);
// Blocks the calling thread for ms milliseconds (nothing for a negative value).
VORNAPI_EXPORT void InternalApiSleep(int ms);
// The bounds of the library's close on a thread that does not end (a callback that does not
// return, a call whose answer does not come), 5000 ms each; a test may shorten them before the
// library opens.
VORNAPI_EXPORT void InternalApiSetStopWaits(int ms);

// ---- Internal operations ----

// Tell the daemon that the displays or the USB devices changed (it enumerates again).
VORNAPI_EXPORT void HXApiDisplayChange();
VORNAPI_EXPORT void HXApiDeviceChange();
// The change history as an HTML table, each entry a row (bold label, a 20-pixel gap, the text);
// empty on failure and when the daemon's history has more than one row.
VORNAPI_EXPORT QString HXApiGetHistory();
// Makes the daemon stop its USB transport for an uninstall.
VORNAPI_EXPORT void HXApiUninstall();
// Returns once the daemon answers and reports no install running, asking once a second; blocks
// for as long as the daemon is down.
VORNAPI_EXPORT void HXApiWait4Install();
// A device-status record (level 1, at most 59 characters) to every client registered for
// configuration records.
VORNAPI_EXPORT void IHXApiNotify(const QString& text);
// Attaches the daemon's USB transport to the devices, or detaches it (ending their transfers).
VORNAPI_EXPORT void IHXApiUSBAttach(bool attach);
// The daemon writes its settings dump to, or runs the dump at, the path: relative to this
// process's current folder; empty for "vorn_dump.sql" in the daemon's data store. The daemon
// opens the file with this process's user's rights. 1 success, 0 failure ("Unable to open
// file <path>").
VORNAPI_EXPORT unsigned short HXApiDumpSettings(const QString& path);
VORNAPI_EXPORT unsigned short HXApiLoadSettings(const QString& path);
// Writes length bytes to the serial port of the device; false with "Device not found" when it
// has no connection.
VORNAPI_EXPORT bool HXApiSendRS232(unsigned char handle, const unsigned char* data, unsigned int length,
                                   unsigned int delayMs);
// Queues one touch for the driver named target (the empty name: the local daemon) and returns
// at once, always true; HXApiClientCommsInit opens that driver's connection first.
VORNAPI_EXPORT bool HXApiInjectTouchEx2(unsigned char handle, const QString& target, unsigned int x, unsigned int y,
                                        unsigned int stylus, bool touching, unsigned long long injectFlags);
// Starts the connection to the driver on the host named target, at the daemon's port; false
// when it has been started already (or the library is closed).
VORNAPI_EXPORT bool HXApiClientCommsInit(const QString& target);

// ---- Framework paths and texts ----

VORNAPI_EXPORT void VORNEVKSetProgramCaption(const QString& caption);
// Replaces "%NAME%" references by the environment's values.
VORNAPI_EXPORT QString VORNEVKExpandEnvironmentStrings(const QString& text);
// Copies the daemon's log "vorn.log" into the folder; never over an existing file, and nothing
// is reported.
VORNAPI_EXPORT void VORNEVKCopyBootlog(const QString& folder);
// first (backslashes turned into "/"), a "/" when it is not empty and does not end in one, and
// second unchanged.
VORNAPI_EXPORT QString VORNConcatNativePath(const QString& first, const QString& second);

// ---- Diagnostics steps ----
// Each appends its lines to report, a failed request as one line with the last error text.

// Switches the daemon's log to "vorn.log" in the folder at a level: 0 off, 1 errors, 2
// command, error, debug and trace lines, 3 as 2 with the high-volume debug lines, 4 and 5 as 2
// and 3 with SQL lines.
VORNAPI_EXPORT void DoFileDebug(QStringList& report, const QString& level, QTemporaryDir& folder);
// One line per connected USB device: "VID:0x<vid> PID:0x<pid>".
VORNAPI_EXPORT void DoUSBDevices(QStringList& report);
// The daemon records every raw packet into "vorn.raw.txt" in the folder until DoRecordRawEnd.
VORNAPI_EXPORT void DoRecordRaw(QStringList& report, QTemporaryDir& folder);
VORNAPI_EXPORT void DoRecordRawEnd();
// "name: value" for every setting of the device (0: the global ones), in name order.
VORNAPI_EXPORT void DoGet(QStringList& report, int handle);
// The desktop's monitors (DisplayList) with their edges and the names the tray agent published;
// one line saying they are not available in a process without a GUI application object.
VORNAPI_EXPORT void DoMonitors(QStringList& report);
// "<driver version>.<release setting>".
VORNAPI_EXPORT void DoVersion(QStringList& report);
// Writes the USB device's HID report descriptors as "vorn_<handle>_<vid>_<pid>.hid" into the
// folder; nothing for a device without USB identity.
VORNAPI_EXPORT void DoDumpHID(QStringList& report, int handle, QTemporaryDir& folder);
// Packs the folder into a ZIP archive at the path (replacing a file there only once the archive
// is complete): a directory entry per subfolder, a file entry per file, named relative to the
// folder; hidden ones left out. True when every entry was written; false for a missing folder
// or an entry that failed, with the reason in *failure.
VORNAPI_EXPORT bool DoDiagnosticsEnd(const QString& archivePath, QTemporaryDir& folder, QString* failure = nullptr);
// The entries of root/relative and of its subfolders; true when all were written.
VORNAPI_EXPORT bool ArchiveFolder(const QString& root, const QString& relative, QZipWriter& writer);

// ---- Controller EEPROM ----
// One EEPROM or TRS exchange runs at a time in a process: a call from another thread waits for
// the one under way. Never call these from an API callback: the answers arrive on the thread
// that runs the callbacks.

// Reads length bytes at address through the family of the device's "eeprom.protocol"; with
// retries > 0 up to retries + 1 attempts, true only when two successful attempts in a row read
// the same bytes. The buffer is zeroed before each attempt and holds the last one's bytes.
VORNAPI_EXPORT bool HXApiReadEEPROM(unsigned char handle, unsigned int address, unsigned int length, void* buffer,
                                    int retries);
// Writes length bytes at address; with retries > 0 reads them back up to retries times,
// writing again after each read-back that differs, and true at the first one that matches.
VORNAPI_EXPORT bool HXApiWriteEEPROM(unsigned char handle, unsigned int address, unsigned int length, void* data,
                                     int retries);
// One USB transfer on the device as the macro text describes it ("[USB type=CLASS_INTERFACE
// flags=1 req=01 val=0300 len=1][END]", "[USB ep=1] 55 01 13 [END]"); response receives the
// bytes of a device-to-host control request. 1 success, 0 failure (response untouched).
VORNAPI_EXPORT unsigned short HXApiSendLegacyMacroSynchronous(unsigned char handle, const QString& macro,
                                                              QByteArray& response);
VORNAPI_EXPORT unsigned short HXApiSendMacroSynchronous(unsigned char handle, const QString& macroName,
                                                        QByteArray& response);
// The device's "eeprom.protocol"; empty when it has none.
VORNAPI_EXPORT QString GetEEPROMProtocolForDevice(unsigned char handle);
// True for the families whose EEPROM this library reaches (exact words).
VORNAPI_EXPORT bool IsFrameworkBased(const QString& protocol);
// CRC-16/XMODEM (polynomial 0x1021, initial 0, no reflection, no final XOR).
VORNAPI_EXPORT unsigned short GetCRC16(unsigned char* data, unsigned short length);
// The answer collected since the exchange began starts with the count expected bytes ("Incorrect
// response" when it differs, "Timed out waiting for response" after timeoutMs of silence).
VORNAPI_EXPORT bool WaitForExpected(const unsigned char* expected, unsigned int count, unsigned int timeoutMs);
// At least count answer bytes have been collected ("Timed out waiting for response").
VORNAPI_EXPORT bool WaitForNBytes(unsigned int count, unsigned int timeoutMs);
// One zxy100 frame: command and length data bytes (at most 57) with its CRC, sent as a 64-byte
// feature report and answered by one read back. The answer goes into the function's own copy of
// response. Always true.
VORNAPI_EXPORT bool SendZXY100ForSave(unsigned char handle, unsigned char command, unsigned char* data,
                                      unsigned int length, QByteArray response);
VORNAPI_EXPORT void SendZXY100RawForSave(unsigned char handle, unsigned char* report, QByteArray response);

// The pauses and time-outs of the exchanges, in milliseconds (a time-out is the silence
// allowed between two answer bytes). A test may shorten them while no exchange runs.
struct VORNAPI_EXPORT HXEepromTimings
{
    static int tsharcPauseMs;    // 10, after each request step
    static int ar1xxxAnswerMs;   // 500, acknowledgements and read data
    static int ar1xxxWriteMs;    // 5000, a write's completion
    static int ar1xxxPauseMs;    // 50, between the write's steps
    static int timelinkMs;       // 1500, one block
    static int zxy100PauseMs;    // 50, between a frame's two reports
    static int zytronicSettleMs; // 500, after the 0xC8 request
    static int zytronicMs;       // 5000, one attempt
    static int trsReadMs;        // 10000, one read attempt of a word
    static int trsWriteMs;       // 2000, one write attempt of a word
};

// ---- TRS controllers ----

extern "C" {
// Reads the even number of bytes (below 1023) at address word by word; 1 when every word
// answered. The mouse-port interface is withdrawn during the read and back on afterwards.
VORNAPI_EXPORT unsigned short HXApiReadTRSEEPROM(unsigned char handle, void* buffer, unsigned int address,
                                                 unsigned int length);
// Writes the even number of bytes at address word by word; 1 when every word was acknowledged
// in full (the restart and programming commands are not answered and need not be).
VORNAPI_EXPORT unsigned short HXApiWriteTRSEEPROM(unsigned char handle, unsigned char* data, unsigned int address,
                                                  unsigned int length);
// Writes an option's word (the low 16 bits of value; 0 for the command options 0x101 to 0x104).
VORNAPI_EXPORT unsigned short HXApiSetTRSControllerOption(unsigned char handle, unsigned int option, int value);
// Reads an option's word. For 0x100 with *value 0x00FF on entry, a quick probe (4 requests).
VORNAPI_EXPORT unsigned short HXApiGetTRSControllerOption(unsigned char handle, unsigned int option, short* value);
// The answer collectors of the TRS read and write.
VORNAPI_EXPORT void _PointerEventCallbackReadTRS(unsigned long context, _PointerEvent* record);
VORNAPI_EXPORT void _PointerEventCallbackWriteTRS(unsigned long context, _PointerEvent* record);
// A read gives up on a word after 4 requests instead of 12; set at load, cleared by every
// option read.
VORNAPI_EXPORT extern bool gNoTRSRetry;
}
