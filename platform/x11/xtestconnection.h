#pragma once

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QtGlobal>

#include <memory>

class XConnection;
struct _XDisplay;

// A connection to an X server with the XTEST extension, through which the session poster fakes
// pointer and key input. Not thread-safe: its owner serialises the calls. Each call waits until
// the server has handled the request, so what a caller posted is in effect when the call returns.
// When the server goes away the connection reports false from every call instead of ending the
// process, and a protocol error fails the request instead of ending it. Every device event it
// posts is noted in PostedInput.
class XTestConnection
{
public:
    // Connects to the display (empty: $DISPLAY); null, with the reason in *reason, when there is no
    // such X server or it lacks XTEST.
    static std::unique_ptr<XTestConnection> open(const QByteArray& display, QString* reason);
    ~XTestConnection();

    XTestConnection(const XTestConnection&) = delete;
    XTestConnection& operator=(const XTestConnection&) = delete;

    // False once the server has gone.
    bool alive() const;

    // The pointer to a root-window position (coordinates clamped to the protocol's 16 bits).
    bool motion(const QPoint& position);
    // X button 1 (left), 2 (middle), 3 (right), 4 to 7 (wheels), 8, 9 (back, forward) ...; false for
    // a button the pointer does not have.
    bool button(int button, bool press);
    // The server's key code of a keysym; 0 when no key of the keymap carries it.
    quint8 keycode(quint32 keysym);
    bool key(quint8 keycode, bool press);
    // A key code with no keysym of its own, now carrying keysym, for a keysym the keymap lacks (as
    // xdotool does); 0 when the keymap has no spare code or the server refused. unbind() gives the
    // code back its emptiness; a client that reads the keymap between the two sees the keysym.
    quint8 bindSpare(quint32 keysym);
    void unbind(quint8 keycode);
    // Moves the pointer without a device event.
    bool warp(const QPoint& position);
    // Where the pointer is, in root-window pixels, and the modifier and button state (X's state
    // mask) when mask is given; false when the server did not answer.
    bool pointer(QPoint* position, unsigned* mask = nullptr);
    // The Xlib connection itself, for requests of other services (window queries and client
    // messages); its protocol errors fail the request instead of ending the process. Not for use
    // once alive() is false.
    _XDisplay* display() const;

private:
    explicit XTestConnection(std::unique_ptr<XConnection> connection);
    void takeMappingChanges();

    std::unique_ptr<XConnection> theConnection;
    int theButtons = 0;
};
