#pragma once

// Which paths the root daemon opens as a serial port. A client names the port (rs232.port), so
// only the character device of a serial line qualifies: one behind which the kernel lists a
// device (a UART, a USB serial adapter). A pseudo-terminal, a virtual console, /dev/tty,
// /dev/console, a watchdog or any other file is refused, before anything is opened.

#include <QString>

#include <sys/types.h>

class SerialLines
{
public:
    // A port that may be opened: the path with its links resolved and the device number.
    struct Line
    {
        QString path;
        dev_t device = 0;
        bool IsValid() const { return !path.isEmpty(); }
    };

    virtual ~SerialLines() = default;

    // Whether the character device (its path with links resolved, its number) is a serial
    // line: the number's entry in /sys/dev/char has a device.
    virtual bool IsSerialLine(const QString& path, dev_t device) const;

    // The line the port name stands for (a name without "/" is one under /dev, as Qt reads
    // it); invalid, with the reason in refusal, when it is no serial line.
    static Line Find(const QString& name, QString& refusal);
    // Whether the open descriptor is the line Find accepted (the node was not replaced in
    // between).
    static bool IsOpenLine(int descriptor, const Line& line);

    static const SerialLines& Instance();
    // Tests put a policy of their own in place (their pty pairs stand in for serial lines);
    // nullptr restores the system's. The daemon never calls it.
    static void SetInstance(const SerialLines* lines);
};
