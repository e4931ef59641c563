#pragma once

// The test tool's link to the driver: the client API opened and closed, the tool registered as a
// running program, digitiser and gesture records drawn on the paint widget, the unload record
// ending the program, the mouse-port switch, and the screen of a device's monitor.

#include "appkit/driver/stylusidentifiers.h"

#include <QMap>
#include <QRect>
#include <QString>

class QWidget;

namespace vorntest {

class QtPaintWidget;

// What the tool keeps of one device.
struct HXDeviceStylusData
{
    QMap<int, bool> renderedContacts; // contact number → drawn now; lifted contacts stay, false
    ContactNumbering contactNumbers;  // never reset while the program runs
    bool barrelSwitch = false;        // the device's pen, not per contact
    bool invertSwitch = false;
};

// Keeps both widgets, registers for configuration records and opens the client API; the rest
// follows when the library reports the connection. appWidget's slot onVORNConnected is invoked
// by name at every connection.
void vornInitialize(QWidget* appWidget, QtPaintWidget* paintWidget);
// Switches the mouse port back on if the tool had switched it off, unregisters and closes the
// client API. No callback runs after it; the per-device state is dropped.
void vornDeinitialize();
// Whether digitiser and gesture records are drawn; false removes every drawn contact.
void vornSetRenderVORNEvents(bool render);
// Switches the mouse-port interface for every device the driver knows; results are not checked.
void vornSetMousePortEnabled(bool enabled);
// The desktop rectangle of the device's monitor ("monitor_number"); the primary screen when the
// setting cannot be read or is below 1, the first screen when it is beyond the last; a null
// rectangle on a desktop without screens.
QRect vornGetDeviceScreenGeometry(unsigned char device);
// "<name>_<console user's uid>": the name the tool registers with the driver.
QString registrationName(const char* name);

} // namespace vorntest
