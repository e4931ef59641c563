#pragma once

// The TUIO app's settings: every one is a driver setting (device 0 the global scope, else the
// device's own), read with a default and with the command line's overrides, which hold for the
// run and are never written to the driver.

#include <QString>
#include <QVariant>

namespace vorntuio {

// How a setting is stored in the driver.
enum PrefType : uint {
    PrefTypeString = 1,
    PrefTypeBool = 2, // integer 0 or 1; "true" and "false" are read too
    PrefTypeInt = 3,
    PrefTypeList = 4, // the items joined with "/"
};

// The app's keys.
extern const char* const kTuioHost;             // string; global, or per device with own hosts
extern const char* const kTuioPort;             // int; likewise
extern const char* const kTuioServerEnabled;    // bool; per device, with own hosts
extern const char* const kTuioOwnHosts;         // "tuio displays have own host"
extern const char* const kTuioDivideX;          // "tuio divide x axis"
extern const char* const kTuioVornRate;         // "tuio send packets at vorn rate"
extern const char* const kTuioMouseEmulation;   // "tuio mouse emulation"
extern const char* const kTuioNoMouseApps;      // "tuio apps without mouse emulation"
extern const char* const kTuioHideCursor;       // "tuio hide cursor"
extern const char* const kTuioShowIcon;         // "tuio show icon"

// The command line's value of the key, returned by getPref whatever type and device are asked.
void setPrefOverride(const char* key, const QVariant& value);
bool hasPrefOverride(const char* key);
// Forgets every override, as a new run starts without them.
void clearPrefOverrides();

// The key's value in the device's scope, converted to the type: the override when there is one,
// else the stored value, else the key's default (empty, false, 0 or an empty list for a key
// without one). A failed or empty read gives the default. An unknown type logs a warning and
// gives an invalid value.
QVariant getPref(const char* key, uint type, uint device);
// Writes the value to the driver (the driver then announces the change). An unknown type logs a
// warning and writes nothing.
void setPref(const char* key, const QVariant& value, uint type, uint device);
// "true" and "false" exactly, else the text as an integer, non-zero meaning true; the default
// when nothing is stored or the read fails.
bool getBoolSetting(const QString& key, bool defaultValue, uint device);
// Whether the gestures app runs in one of its "API only" modes ("APIonly" or "TEAPIonly").
bool isApiOnlyMode();

} // namespace vorntuio
