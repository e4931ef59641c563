#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <memory>

class XConnection;

// The whole keyboard for this process, through an X connection of its own (XGrabKeyboard on the
// root window): while it is held, key events reach no other client, the desktop's shortcuts
// included, and nothing of this process reads them either; raw input listeners still see them.
// The X server gives the keyboard back when the connection closes, so a process that dies leaves
// nothing grabbed. Thread-safe.
class KeyboardGrab
{
public:
    explicit KeyboardGrab(const QByteArray& display = QByteArray());
    ~KeyboardGrab();

    KeyboardGrab(const KeyboardGrab&) = delete;
    KeyboardGrab& operator=(const KeyboardGrab&) = delete;

    // True when the keyboard is held (also when it already was); false, with the reason, when
    // another client holds it, the server refuses, or there is none.
    bool grab(QString* reason);
    // Gives the keyboard back; nothing when it is not held.
    void release();
    bool isGrabbed() const;

private:
    const QByteArray theDisplayName;
    mutable QMutex theMutex;
    std::unique_ptr<XConnection> theConnection;
};
