#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>

struct _XDisplay;

// One Xlib connection of a platform service, for use on one thread at a time. Xlib ends the
// process when a connection breaks and, by default, on any protocol error; on these connections
// a broken server only makes alive() false, and a protocol error is kept for the caller to check
// (checkedSync) instead of ending anything. The X server releases what the connection held (its
// grabs, its hidden cursor) when it closes, also when the process dies.
class XConnection
{
public:
    // Connects to the display (empty: $DISPLAY); null, with the reason in *reason, when there is no
    // such X server.
    static std::unique_ptr<XConnection> open(const QByteArray& display, QString* reason);
    ~XConnection();

    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    // False once the server has gone; nothing may be asked of the connection then.
    bool alive() const { return !theLost.load(); }
    _XDisplay* display() const { return theDisplay; }
    // The display's name as it was opened (":1").
    QByteArray name() const { return theName; }

    // Waits until the server has handled every request sent so far; false when it went away.
    bool sync();
    // sync, and false too when one of those requests failed (the error code in *error when given).
    bool checkedSync(int* error = nullptr);

private:
    XConnection(_XDisplay* display, const QByteArray& name);
    static void lost(_XDisplay* display, void* connection);
    friend int recordRequestError(_XDisplay* display, int code);

    _XDisplay* theDisplay;
    const QByteArray theName;
    std::atomic<bool> theLost{false};
    std::atomic<int> theError{0};
};
