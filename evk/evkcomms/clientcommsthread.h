#pragma once

// STAND-IN: the client start and shutdown open and close the default target through these; the
// client connection threads replace this file. No connection is made.

#include <QString>

// True when the target was opened, false when it already was (logged).
bool ClientCommsInit(unsigned port, const QString& target);
void ClientCommsTerminate();
