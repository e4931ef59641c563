#pragma once

// A peer of another user: a child process that takes the uid, connects to 127.0.0.1:port, sends
// the given bytes (an identification record, say) and reports whether the server answered
// before it closed the connection. Only plain system calls run in the child, so it is safe to
// fork from a threaded test. Needs root to take the uid.

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ForeignPeer {

enum Outcome { ClosedWithoutAnswer = 0, Answered = 1, Failed = 2 };

inline Outcome Send(uid_t uid, quint16 port, const QByteArray& bytes, int timeoutMs = 10000)
{
    const pid_t child = ::fork();
    if (child < 0)
        return Failed;
    if (child == 0) {
        if (::setgid(uid) != 0 || ::setuid(uid) != 0)
            ::_exit(Failed);
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size())
            ::_exit(Failed);
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, timeoutMs) <= 0)
            ::_exit(Failed); // neither an answer nor the close came
        char byte = 0;
        const ssize_t got = ::read(fd, &byte, 1);
        ::_exit(got > 0 ? Answered : ClosedWithoutAnswer);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return Failed;
    return Outcome(WEXITSTATUS(status));
}

} // namespace ForeignPeer
