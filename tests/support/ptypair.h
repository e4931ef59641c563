#pragma once

// A pseudo-terminal pair standing in for a serial line: the code under test opens the slave by
// its path, the test reads and writes the master end.

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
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
};
