#pragma once

// The X displays of a test that are not a server's: one no server can take, and the connections
// of this process to a server broken from below, as a server that went away breaks them, while the
// server goes on for the next connection.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace xconnections {

// The abstract socket name of a display's local connection (Xvfb's and xcb's first choice).
inline QByteArray abstractName(int display)
{
    return QByteArray(1, '\0') + "/tmp/.X11-unix/X" + QByteArray::number(display);
}

// A display nobody answers on: its socket name is bound here and never listened on, so no server
// of a test running beside this one can take it, and a client is refused at once.
class UnusedDisplay
{
public:
    UnusedDisplay()
    {
        for (int display = 900; display < 1900 && theSocket < 0; ++display) {
            const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray name = abstractName(display);
            std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
            const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(name.size()));
            if (::bind(socket, reinterpret_cast<sockaddr*>(&address), length) == 0
                && !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display))) {
                theSocket = socket;
                theName = ':' + QByteArray::number(display);
            } else {
                ::close(socket);
            }
        }
    }
    ~UnusedDisplay()
    {
        if (theSocket >= 0)
            ::close(theSocket);
    }
    UnusedDisplay(const UnusedDisplay&) = delete;
    UnusedDisplay& operator=(const UnusedDisplay&) = delete;

    QByteArray name() const { return theName; }

private:
    int theSocket = -1;
    QByteArray theName;
};

// Shuts down every connection of this process to the display (":N") but those of the descriptors
// kept (the test's own clients); the number broken.
inline int breakConnections(const QByteArray& display, const QList<int>& keep = {})
{
    const QByteArray abstract = abstractName(display.mid(1).toInt());
    const QByteArray path = "/tmp/.X11-unix/X" + display.mid(1);
    int broken = 0;
    for (const QString& entry : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System)) {
        const int fd = entry.toInt();
        struct stat info{};
        if (keep.contains(fd) || fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode))
            continue;
        sockaddr_un peer{};
        socklen_t length = sizeof peer;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sun_family != AF_UNIX)
            continue;
        const QByteArray name(peer.sun_path, int(length - offsetof(sockaddr_un, sun_path)));
        if (name == abstract || QByteArray(peer.sun_path) == path) {
            ::shutdown(fd, SHUT_RDWR);
            ++broken;
        }
    }
    return broken;
}

} // namespace xconnections
