#pragma once

// A pseudo-terminal pair standing in for a serial line: the code under test opens the slave by
// its path, the test reads and writes the master end. The daemon opens serial lines only, so a
// test that wants it to open the slave puts a PtySerialLines in place.

#include "vorn/seriallines.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <set>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

class PtyPair
{
public:
    PtyPair()
    {
        char name[128] = {};
        if (openpty(&theMaster, &theSlave, name, nullptr, nullptr) != 0)
            return;
        // Raw from the start, so that nothing written before the port is opened is echoed.
        termios raw {};
        if (tcgetattr(theSlave, &raw) == 0) {
            cfmakeraw(&raw);
            tcsetattr(theSlave, TCSANOW, &raw);
        }
        theSlavePath = QString::fromLocal8Bit(name);
        struct stat status {};
        if (::fstat(theSlave, &status) == 0)
            theSlaveDevice = status.st_rdev;
    }
    ~PtyPair()
    {
        if (theMaster >= 0)
            ::close(theMaster);
        if (theSlave >= 0)
            ::close(theSlave);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool isValid() const { return !theSlavePath.isEmpty(); }
    // The port name to open: "/dev/pts/<n>".
    QString slavePath() const { return theSlavePath; }
    dev_t slaveDevice() const { return theSlaveDevice; }

    bool write(const QByteArray& bytes) { return ::write(theMaster, bytes.constData(), size_t(bytes.size())) == bytes.size(); }

    // Reads until count bytes have come or timeoutMs passed; what came.
    QByteArray read(int count, int timeoutMs = 3000)
    {
        QByteArray bytes;
        QElapsedTimer timer;
        timer.start();
        while (bytes.size() < count && timer.elapsed() < timeoutMs) {
            pollfd fd{theMaster, POLLIN, 0};
            if (::poll(&fd, 1, 20) <= 0 || !(fd.revents & POLLIN))
                continue;
            char buffer[256];
            const ssize_t n = ::read(theMaster, buffer, sizeof buffer);
            if (n > 0)
                bytes.append(buffer, int(n));
        }
        return bytes;
    }

    // Everything that arrives within timeoutMs.
    QByteArray drain(int timeoutMs) { return read(1 << 20, timeoutMs); }

private:
    int theMaster = -1;
    int theSlave = -1;
    QString theSlavePath;
    dev_t theSlaveDevice = 0;
};

// The serial-line policy of a test: the slaves of the pty pairs added to it count as serial
// lines, besides the system's own. In place while it lives.
class PtySerialLines : public SerialLines
{
public:
    PtySerialLines() { SerialLines::SetInstance(this); }
    void add(const PtyPair& pair) { theDevices.insert(pair.slaveDevice()); }
    // Before the pair goes: the kernel gives its number to the next pty.
    void remove(const PtyPair& pair) { theDevices.erase(pair.slaveDevice()); }
    ~PtySerialLines() override { SerialLines::SetInstance(nullptr); }
    PtySerialLines(const PtySerialLines&) = delete;
    PtySerialLines& operator=(const PtySerialLines&) = delete;

    bool IsSerialLine(const QString& path, dev_t device) const override
    {
        return theDevices.count(device) != 0 || SerialLines::IsSerialLine(path, device);
    }

private:
    std::set<dev_t> theDevices;
};
