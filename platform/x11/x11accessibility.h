#pragma once

#include "platform/accessibility.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QMutex>

// The trust of the X desktop: a process is trusted to post and watch input when the X server of
// the display (empty: $DISPLAY) accepts XTest and XInput 2.2, which X grants every client, so
// there is nothing to prompt for. A server found so stays trusted; without one the answer is
// asked again after recheckMs. The element queries keep the answers of Accessibility (the
// interface disabled), and every caller takes its fallback.
class X11Accessibility : public Accessibility
{
public:
    explicit X11Accessibility(const QByteArray& display = QByteArray());

    // A prompt is counted only while untrusted: there is nobody to ask on X.
    bool isProcessTrusted(bool prompt) override;
    // The switch of older systems: the same answer.
    bool isAPIEnabled() override;

    // How long an untrusted answer holds (ms), so that a check on every touch stays cheap.
    int recheckMs = 1000;

private:
    bool trusted();

    const QByteArray theDisplayName;
    QMutex theTrustMutex;
    bool theTrusted = false;
    QElapsedTimer theLastCheck;
};
