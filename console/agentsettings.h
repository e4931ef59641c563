#pragma once

// The agent keeps almost no state of its own: what it shows and decides is read from the
// driver's settings when needed. A setting that cannot be read counts as the empty text or 0.

#include <QList>
#include <QString>

class AgentSettings
{
public:
    // Handle 0: the global value; a device handle: the device's own, else its controller's.
    static QString text(unsigned char handle, const QString& name);
    // The value as a decimal integer; failed when it cannot be read, 0 when it is no number.
    static int integer(unsigned char handle, const char* name, int failed = 0);
    // A controller type's value, cut to its first 255 characters; empty when it cannot be read.
    // The library names controller types by 8-bit ids, so a larger id reads nothing.
    static QString controllerText(int controller, const char* name);

    // Writes as an integer or a text: handle 0 the global value, a device its own value.
    static void setInteger(unsigned char handle, const char* name, int value);
    static void setText(unsigned char handle, const QString& name, const QString& value);

    // Every device the driver has seen, in its order (positions 0, 1, ... up to the first 0).
    static QList<unsigned char> devices();
};
