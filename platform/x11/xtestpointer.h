#pragma once

#include "platform/hideventposter.h"

#include <QByteArray>
#include <QMutex>

#include <memory>
#include <set>

class XTestConnection;

// The session pointer of a user-session process: the HID system's mouse events faked on the X
// server through XTest, on a connection of its own (made at the first event, made again after the
// server went away). Moves and drags move the pointer; presses and releases press or release
// X button 1 (left), 3 (right) or 2 (the other), after moving to the event's position unless the
// event keeps the cursor. Buttons it holds are released when it goes. Thread-safe.
class XTestPointer : public HidSessionPointer
{
public:
    // The display of the X server (empty: $DISPLAY).
    explicit XTestPointer(const QByteArray& display = QByteArray());
    ~XTestPointer() override;

    bool postMouseEvent(const HidMouseEvent& event) override;

    // The one of this process, which the apps hand to HidEventPoster::setSessionPointer.
    static XTestPointer& processPointer();

private:
    XTestConnection* connection();

    const QByteArray theDisplayName;
    QMutex theMutex;
    std::unique_ptr<XTestConnection> theConnection;
    bool theFailureLogged = false;
    std::set<int> theHeld;
};
