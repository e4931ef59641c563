#ifndef VORNAPI_H
#define VORNAPI_H

/* The client API of the VORN driver: every program reaches the daemon through these functions.
 *
 * Call HXApiOpen first (only HXApiRegisterEvent for _EventTypeConfiguration alone, the last
 * error, the trace switch, the version and monitor queries work before it). The library then
 * connects to the daemon by itself, in the background, and keeps reconnecting while it is open;
 * until the daemon has answered, operations fail with "Not Connected".
 *
 * Booleans are unsigned short: 1 success, 0 failure. On failure the reason is kept as the last
 * error text (HXApiGetLastError); a success leaves it as it was. Device handles are unsigned
 * char, 0 meaning the global scope in settings calls and every device in event registrations.
 * C strings passed in are UTF-8; texts copied out are Latin-1, with "?" for characters outside
 * it, and always end with a NUL inside the buffer's length. No function shows a window or
 * writes to the console. Any thread may call; each call blocks only its own thread. */

#include "vornpointerevent.h"

#define VORNAPI_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* Called on the library's event thread with the registration's context and the record, which
 * stays valid until the callback returns. */
typedef void (*HXApiCallback)(unsigned long context, _PointerEvent* record);

/* ---- Open and close ---- */

/* Starts the library's framework in this process (a window-less application object unless the
 * process has one), its event thread and the post thread of the local daemon, and returns at
 * once, with those threads running: callbacks need no event loop of the caller's. */
VORNAPI_EXPORT void HXApiOpen(void);
/* Sends what the post threads hold (up to 5 s each), stops the event thread (waiting up to 5 s for
 * a running callback) and the framework. Registrations stay in the library's table and reach
 * the daemon again after the next open. A program that returns from main with the library open
 * has it closed at exit. */
VORNAPI_EXPORT void HXApiClose(void);

/* ---- Last error, trace, connection ---- */

/* Copies the last error text (Latin-1) into buffer: at most length - 1 bytes, the rest of the
 * buffer NUL bytes. Nothing for a length below 1. */
VORNAPI_EXPORT void HXApiGetLastError(char* buffer, int length);
/* Switches the trace lines of the exported functions (debug lines of the vornapi log) on or off
 * for the whole process. */
VORNAPI_EXPORT void HXApiEnableApiTrace(unsigned short enable);
/* 1 once the daemon has acknowledged the connection, 0 while it has not; after a failed attempt
 * the last error then names the host and port tried and the reason ("No connection to the
 * driver at 127.0.0.1 port 4146: Connection refused"). */
VORNAPI_EXPORT unsigned short HXApiIsDriverConnected(void);

/* ---- Settings ---- */

/* The value of a setting: handle 0 the global one, else the device's own or its controller's.
 * Fails with "Not found" when there is none; the buffer is then untouched. */
VORNAPI_EXPORT unsigned short HXApiGetSetting(unsigned char handle, const char* name, char* buffer, int length);
/* The value stored for a controller type (controller ids from 1). */
VORNAPI_EXPORT unsigned short HXApiGetControllerSetting(unsigned char controllerId, const char* name, char* buffer,
                                                        int length);
/* The value as a decimal integer (0 for a text that is not one); 0 also on failure. */
VORNAPI_EXPORT unsigned short HXApiGetSettingAsInt(unsigned char handle, const char* name, int* value);
/* Writes a text value: id 0 the global scope; a device with isDevice 1 its own value, with 0 its
 * controller type's value. */
VORNAPI_EXPORT unsigned short HXApiSetSetting(unsigned char id, const char* name, const char* value,
                                              unsigned short isDevice);
/* Writes the decimal text of value, marked as an integer. */
VORNAPI_EXPORT unsigned short HXApiSetSettingFromInt(unsigned char id, const char* name, int value,
                                                     unsigned short isDevice);
/* Deletes the global (id 0) or the device's own values whose names match; "*" matches any text. */
VORNAPI_EXPORT unsigned short HXApiRemove(unsigned char id, const char* name);
/* Room HXApiGetSetting needs for the value: its length plus 1; -1 on failure ("Not found"). */
VORNAPI_EXPORT unsigned short HXApiGetSettingSize(unsigned char handle, const char* name, int* size);
VORNAPI_EXPORT unsigned short HXApiGetControllerSettingSize(unsigned char controller, const char* name, int* size);
/* The names of the settings that apply to the device (handle 0: the global ones) matching the
 * pattern ("*" any text, "?" one character), one a line. With a null buffer *length receives
 * the room needed (length plus 1); otherwise the text is copied when it is shorter than *length,
 * else the call fails with "Buffer too small". No names: "Not found". */
VORNAPI_EXPORT unsigned short HXApiGetSettings(unsigned char handle, unsigned short includeUnused, const char* pattern,
                                               char* buffer, int* length);
/* The help text of a setting, with the buffer rule of HXApiGetSettings; "No help text for this
 * setting" when it has none. */
VORNAPI_EXPORT unsigned short HXApiGetSettingHelp(const char* name, char* buffer, int* length);

/* Writes chosen settings into a text file: devices "**" (the global scope and every device),
 * "*" (every device) or a comma-separated list of handles; names a comma-separated list of
 * patterns. With failIfExists an existing file is an error ("Error: file exists"). */
VORNAPI_EXPORT unsigned short HXApiExportSettings(const char* devices, const char* names, const char* file,
                                                  unsigned short failIfExists);
/* Reads such a file back into the daemon's settings. The whole file is checked first: a format
 * error ("Error: file format error") changes nothing. */
VORNAPI_EXPORT unsigned short HXApiImportSettings(const char* file);

/* ---- Versions and queries ---- */

/* The daemon's version text, such as "06.00.463"; buffer holds 16 bytes. */
VORNAPI_EXPORT unsigned short HXApiGetDriverVersion(char* buffer);
/* The library's version text "06.00.465" and a NUL: 10 bytes. */
VORNAPI_EXPORT void HXApiGetApiVersion(char* buffer);
/* Lets touches move the system pointer (state 1, the start) or not (0), for this client; the
 * handle is not used. */
VORNAPI_EXPORT unsigned short HXApiMousePortInterfaceEnable(unsigned char handle, unsigned short state);
/* The handle at a position of the daemon's device list (every device it has seen), 0 past its
 * end ("Invalid index"); and the position of a handle, -1 when unknown ("Invalid handle"). */
VORNAPI_EXPORT unsigned char HXApiGetRelativeDevice(int index);
VORNAPI_EXPORT int HXApiGetRelativeDeviceFromHandle(unsigned char handle);
/* The device's rotation in degrees; 0 when it has none. Always 1. */
VORNAPI_EXPORT unsigned short HXApiGetRotate(unsigned char handle, int* angle);
/* A monitor's size and top-left corner in desktop pixels, from this process's screens: monitor
 * 1..n in screen order, 0 the primary. Needs a GUI application object in the process (else
 * fails); "Invalid value for aMonitor" for a number outside 0..n. */
VORNAPI_EXPORT unsigned short HXApiGetMonitorMetricsForMonitor(int monitor, unsigned long* width, unsigned long* height,
                                                               unsigned long* left, unsigned long* top);
/* The same, after the primary monitor's height and width. */
VORNAPI_EXPORT unsigned short HXApiGetMonitorMetrics(int monitor, unsigned long* primaryHeight,
                                                     unsigned long* primaryWidth, unsigned long* width,
                                                     unsigned long* height, unsigned long* left, unsigned long* top);

/* ---- Events ---- */

/* Calls callback for every record whose type bit is in types and whose device is handle (0:
 * every record). Before HXApiOpen only types _EventTypeConfiguration alone is accepted. */
VORNAPI_EXPORT unsigned short HXApiRegisterEvent(unsigned char handle, unsigned long context, unsigned long types,
                                                 HXApiCallback callback);
/* Removes every registration of the callback, or of the context. */
VORNAPI_EXPORT unsigned short HXApiUnregisterEvent(HXApiCallback callback);
VORNAPI_EXPORT unsigned short HXApiUnregisterEventContext(unsigned long context);
/* Sends the 164-byte record to every client registered for its type, this one included. */
VORNAPI_EXPORT unsigned short HXApiPostPointerEvent(const _PointerEvent* record);

/* ---- Programs and devices ---- */

/* Registers (or, with all flags 0, releases) a program name of this client; with failIfRunning
 * fails with "Already Running" when a client holds it; with signalRunningApps its holders get a
 * _ConfigSignalProgram record. */
VORNAPI_EXPORT unsigned short HXApiRegisterProgram(const char* program, unsigned short registerAsRunning,
                                                   unsigned short failIfRunning, unsigned short signalRunningApps);
VORNAPI_EXPORT unsigned short HXApiIsDeviceConnected(unsigned char handle, unsigned short* connected);
VORNAPI_EXPORT unsigned short HXApiDeleteDevice(unsigned char handle);
/* Creates a device of the controller type; its handle goes to newHandle when that is not null. */
VORNAPI_EXPORT unsigned short HXApiAddDevice(int controller, const char* name, unsigned char* newHandle);
VORNAPI_EXPORT unsigned short HXApiGetMaxZ(unsigned char handle, int* maxZ);
/* The daemon handles the bytes (blank-separated hexadecimal) as a packet of the device. */
VORNAPI_EXPORT unsigned short HXApiPostPacketBytes(unsigned char handle, const char* hexText);
/* Asks the calibration tool to calibrate the device (or a toolbar of it) in a mode. */
VORNAPI_EXPORT unsigned short HXApiCalibrate(unsigned char handle, int toolbar, const char* calmode);
/* HID feature reports on a USB interface of the device. HXApiHidGetFeature sends the length
 * bytes already in buffer (the report id first) and copies the answer to its start; an answer
 * longer than length fails with "Response length exceeds passed buffer length". */
VORNAPI_EXPORT unsigned short HXApiHidSetFeature(unsigned char handle, int interfaceNumber, const char* data,
                                                 unsigned int length);
VORNAPI_EXPORT unsigned short HXApiHidGetFeature(unsigned char handle, int interfaceNumber, char* buffer,
                                                 unsigned int length);

/* ---- Touch injection ---- */

/* Queue one contact for the device's touch pipeline and return at once (always 1); a post
 * thread sends the queue to the daemon in order. Failures only reach the last error text. */
VORNAPI_EXPORT unsigned short HXApiInjectTouch(unsigned char handle, unsigned int x, unsigned int y, unsigned int stylus,
                                               unsigned short touching);
/* The same with the daemon's inject flags (HXApiInjectTouch sends 12). */
VORNAPI_EXPORT unsigned short HXApiInjectTouchEx(unsigned char handle, unsigned int x, unsigned int y,
                                                 unsigned int stylus, unsigned short touching,
                                                 unsigned long long injectFlags);

#ifdef __cplusplus
}
#endif

#endif
