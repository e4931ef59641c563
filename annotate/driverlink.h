#pragma once

// The annotation tool's link to the driver: the client API opened and closed, the single running
// instance per user, the event registration, the driver's own mouse posting switched off while
// annotating, and the pen maxima of the connected devices.

#include "vornpointerevent.h"

#include <QString>

namespace vornannotate {

struct DriverLinkFlags
{
    bool vornAnnotateActive = true;
    bool vornMouseEnabled = true;
    bool mousePortEnabled = true;
    bool registeredWithDriver = false;
};

// The flags, written on the main thread; the event thread reads the first two.
DriverLinkFlags driverLinkFlags();
bool vornAnnotateActive();
bool vornMouseEnabled();

// The name the tool registers: "vorn-annotate_<console user's uid>".
QString registrationName();

void vornInitialize();
void vornDeinitialize();
void vornConfigurationCallback(unsigned long context, _PointerEvent* record);
void onVORNConnection();
void onVORNConfigurationChange();
void vornSetAnnotateActive(bool active);
void vornSetMouseEnabled(bool enabled);
// The pen maxima of the connected devices (a failed read keeps the old one).
void getDeviceInformation();

// Debug and info lines to standard output, warnings and worse to standard error.
void outputHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

} // namespace vornannotate
