#pragma once

#include "platform/cursorcontrol.h"

#include <QByteArray>
#include <QMutex>

#include <memory>

class XConnection;

// The cursor hidden over every window of the screen, through XFixes on the root window of the
// display (empty: $DISPLAY), on a connection of its own. Hides are counted as on macOS: the
// cursor shows again when every hide has had its show, or at forceShow. X keeps each client's
// hides apart and forgets them when the client's connection closes, so the cursor comes back
// when this object goes and when the process ends in any way, a crash included. A server that
// went away is logged once; the count then starts afresh and the next call connects again.
// Thread-safe.
class XFixesCursorControl : public CursorControl
{
public:
    explicit XFixesCursorControl(const QByteArray& display = QByteArray());
    ~XFixesCursorControl() override;

    // False while this process hides the cursor (another client cannot show it meanwhile).
    bool isVisible() const override;
    // The display is not asked: X hides the cursor of the whole screen.
    void hideOnDisplay(quint32 displayId) override;
    void showOnDisplay(quint32 displayId) override;
    void forceShow() override;
    int setSetsCursorInBackground(bool on) override;

private:
    XConnection* connection();
    void forgetLostConnection();
    bool setHidden(bool hidden);

    const QByteArray theDisplayName;
    mutable QMutex theMutex;
    std::unique_ptr<XConnection> theConnection;
    bool theFailureLogged = false;
    int theHides = 0;
};
