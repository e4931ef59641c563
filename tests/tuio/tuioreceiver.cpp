/*
 * Receives TUIO datagrams on a loopback UDP port and lets a test wait for them and inspect them. A
 * background thread reads the socket, parses each datagram with oscpack and appends the result to
 * a list; one mutex guards that list and a wait condition announces additions. Tests address
 * datagrams by their index in the list, which only grows. To find the end of what was sent, a test
 * sends a sentinel through the same socket and takes what was stored before it.
 */
#include "tuioreceiver.h"

#include <oscpack/osc/OscReceivedElements.h>

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tuiotest {

namespace {
// At 18 bytes this cannot be mistaken for OSC, whose packet sizes are multiples of four.
const QByteArray kSentinel = "tuio-test-sentinel";

// oscpack hands out the type tags without their leading comma, so it is put back: a string
// followed by two integers reads ",sii".
OscMessage parseMessage(const osc::ReceivedMessage& message)
{
    OscMessage parsed;
    parsed.address = message.AddressPattern();
    parsed.typeTags = ',' + QByteArray(message.TypeTags(), int(message.ArgumentCount()));
    for (auto it = message.ArgumentsBegin(); it != message.ArgumentsEnd(); ++it) {
        // An argument of another type becomes an invalid QVariant instead of being skipped, so
        // later arguments keep their positions.
        if (it->IsString())
            parsed.arguments << QByteArray(it->AsString());
        else if (it->IsInt32())
            parsed.arguments << qint32(it->AsInt32());
        else if (it->IsFloat())
            parsed.arguments << it->AsFloat();
        else
            parsed.arguments << QVariant();
    }
    return parsed;
}
}

// Failures are reported in the error field, and messages parsed before the failure stay in the
// result. oscpack throws on malformed data; the catch matters because an exception leaving the
// receiver thread would end the process.
TuioDatagram parseDatagram(const QByteArray& bytes)
{
    TuioDatagram datagram;
    datagram.size = bytes.size();
    try {
        osc::ReceivedPacket packet(bytes.constData(), osc::osc_bundle_element_size_t(bytes.size()));
        if (!packet.IsBundle()) {
            datagram.error = "not a bundle";
            return datagram;
        }
        osc::ReceivedBundle bundle(packet);
        datagram.timeTag = bundle.TimeTag();
        for (auto it = bundle.ElementsBegin(); it != bundle.ElementsEnd(); ++it) {
            if (!it->IsMessage()) {
                datagram.error = "nested bundle";
                return datagram;
            }
            datagram.messages << parseMessage(osc::ReceivedMessage(*it));
        }
    } catch (const std::exception& e) {
        datagram.error = e.what();
    }
    return datagram;
}

// Identifiers start at index 1, after the command: "alive", 3, 7 gives 3 and 7. No alive message
// and an empty one both give an empty list.
QList<int> TuioDatagram::alive() const
{
    QList<int> ids;
    for (const OscMessage& message : messages) {
        if (message.command() == "alive") {
            for (int i = 1; i < message.arguments.size(); ++i)
                ids << message.arguments.at(i).toInt();
        }
    }
    return ids;
}

// Returns -2 if there is no fseq message, which stays distinct from the -1 that TUIO itself uses
// as a frame number.
int TuioDatagram::fseq() const
{
    for (const OscMessage& message : messages) {
        if (message.command() == "fseq")
            return message.arguments.value(1).toInt();
    }
    return -2;
}

QList<OscMessage> TuioDatagram::sets() const
{
    QList<OscMessage> found;
    for (const OscMessage& message : messages) {
        if (message.command() == "set")
            found << message;
    }
    return found;
}

QList<int> TuioDatagram::setSessions() const
{
    QList<int> sessions;
    for (const OscMessage& set : sets())
        sessions << set.arguments.value(1).toInt();
    return sessions;
}

// Two messages are enough: alive directly followed by fseq is a frame without updates. Anything in
// between must be a set. The size is tested before first() and last(), which need a non-empty
// list.
bool TuioDatagram::isCursorBundle() const
{
    if (!error.isEmpty() || messages.size() < 2 || messages.first().command() != "alive" ||
        messages.last().command() != "fseq")
        return false;
    for (int i = 0; i < messages.size(); ++i) {
        if (messages.at(i).address != "/tuio/2Dcur")
            return false;
        if (i > 0 && i + 1 < messages.size() && messages.at(i).command() != "set")
            return false;
    }
    return true;
}

// On failure theSocket is left at -1 and no thread runs, which the destructor allows for.
TuioReceiver::TuioReceiver(Mode mode)
    : theMode(mode)
{
    theSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (theSocket < 0)
        return;
    // Room for a burst of full datagrams while the thread is not scheduled.
    int size = 16 * 1024 * 1024;
    // The forced variant may exceed the system limit but needs privileges; the plain one is
    // capped. If both fail, the default size stays in use.
    if (setsockopt(theSocket, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
        setsockopt(theSocket, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    // The port stays 0, so the system picks a free one; getsockname then reports which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(theSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(theSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(theSocket);
        theSocket = -1;
        return;
    }
    thePort = ntohs(address.sin_port);
    theThread = std::thread([this] { run(); });
}

// The thread is joined before the socket is closed, so it never polls a descriptor number that may
// already belong to something else. It notices the stop flag within about one 50 ms poll.
TuioReceiver::~TuioReceiver()
{
    theStop = true;
    if (theThread.joinable())
        theThread.join();
    if (theSocket >= 0)
        ::close(theSocket);
}

void TuioReceiver::run()
{
    QByteArray buffer(65536, '\0');
    while (!theStop) {
        pollfd wait{theSocket, POLLIN, 0};
        if (::poll(&wait, 1, 50) <= 0)
            continue;
        // MSG_TRUNC makes recv return the datagram's real length even if the buffer was shorter.
        // MSG_DONTWAIT keeps the thread from blocking, and so from missing the stop flag, if poll
        // reported data that is gone by now.
        const ssize_t size = ::recv(theSocket, buffer.data(), size_t(buffer.size()), MSG_TRUNC | MSG_DONTWAIT);
        if (size < 0)
            continue;
        // Counted in every mode, whereas only Keep parses and stores.
        ++theReceived;
        if (theMode == Keep)
            keep(buffer.left(int(qMin<ssize_t>(size, buffer.size()))), int(size));
    }
}

void TuioReceiver::keep(const QByteArray& bytes, int size)
{
    TuioDatagram datagram;
    if (bytes == kSentinel) {
        datagram.sentinel = true;
        datagram.size = size;
    } else {
        datagram = parseDatagram(bytes);
        datagram.size = size;
    }
    // Parsing is done by now, so the lock is held just for the append.
    QMutexLocker lock(&theMutex);
    theDatagrams.append(datagram);
    theArrival.wakeAll();
}

QList<TuioDatagram> TuioReceiver::datagrams() const
{
    QMutexLocker lock(&theMutex);
    return theDatagrams;
}

int TuioReceiver::count() const
{
    QMutexLocker lock(&theMutex);
    return theDatagrams.size();
}

// Returns the index of the first match at or after from, or -1 on timeout. The test runs with
// theMutex held, so it must not call count() or datagrams(). What is already stored is checked
// once even with a timeout of 0.
int TuioReceiver::waitFor(const std::function<bool(const TuioDatagram&)>& test, int timeoutMs, int from)
{
    QElapsedTimer timer;
    timer.start();
    QMutexLocker lock(&theMutex);
    for (;;) {
        for (int i = from; i < theDatagrams.size(); ++i) {
            if (test(theDatagrams.at(i)))
                return i;
        }
        // Entries already tested are not tested again. The maximum keeps a start beyond the end:
        // from = 4 with two entries stays 4, which waitForCount needs.
        from = qMax(from, int(theDatagrams.size()));
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0)
            return -1;
        // Waiting releases the mutex, which lets the thread append.
        theArrival.wait(&theMutex, quint64(left));
    }
}

// The nth datagram has index n - 1, so waiting for 3 means waiting for any entry at index 2 or
// later.
bool TuioReceiver::waitForCount(int count, int timeoutMs)
{
    return waitFor([](const TuioDatagram&) { return true; }, timeoutMs, count - 1) >= 0;
}

// The count is taken before sending, so an earlier sentinel cannot match. Needs Keep mode;
// otherwise nothing is stored and the wait times out with -1.
int TuioReceiver::sentinel(int timeoutMs)
{
    const int from = count();
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    self.sin_port = htons(thePort);
    const int sender = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ::sendto(sender, kSentinel.constData(), size_t(kSentinel.size()), 0, reinterpret_cast<sockaddr*>(&self), sizeof self);
    ::close(sender);
    return waitFor([](const TuioDatagram& d) { return d.sentinel; }, timeoutMs, from);
}

QList<TuioDatagram> TuioReceiver::drain(int from)
{
    // This must come before the copy below, so that the copy reaches at least up to the sentinel.
    // If it times out, everything stored so far is used.
    const int end = sentinel();
    QList<TuioDatagram> found;
    const QList<TuioDatagram> all = datagrams();
    for (int i = from; i < (end < 0 ? all.size() : end); ++i) {
        // Sentinels of earlier calls may lie in the range and are left out.
        if (!all.at(i).sentinel)
            found << all.at(i);
    }
    return found;
}

} // namespace tuiotest
