#pragma once

// A picture over the whole screen whose every pixel tells where it is, in a window of the test
// (override-redirect, above the desktop's windows), and what another client sees over it: the
// pointer, and the mapped override-redirect window of a process.

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QtGui/qrgb.h>

#include <optional>

struct _XDisplay;

class PatternScreen
{
public:
    PatternScreen() = default;
    ~PatternScreen();
    PatternScreen(const PatternScreen&) = delete;
    PatternScreen& operator=(const PatternScreen&) = delete;

    // Maps the picture over the screen; false when the display does not open.
    bool open(const QByteArray& display, const QSize& size);

    // Where the pixel of the picture came from.
    static QPoint whereFrom(QRgb pixel);
    QPoint pointer() const;
    // The viewable override-redirect top-level window of the process (its _NET_WM_PID), if any.
    std::optional<QRect> windowOf(qint64 pid) const;

private:
    _XDisplay* theDisplay = nullptr;
    unsigned long theWindow = 0;
};
