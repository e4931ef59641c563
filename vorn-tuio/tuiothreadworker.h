#pragma once

#include <QObject>

#include <atomic>

namespace vorntuio {

class TouchRouting;

// The frame thread's work: every TUIO server committed 60 times a second on an absolute
// schedule (a late tick is not made up, the loop runs without sleeping until it is back on it).
class TUIOThreadWorker : public QObject
{
    Q_OBJECT
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;

    explicit TUIOThreadWorker(TouchRouting& routing);

    // Any thread: the loop ends after its current tick.
    void stop() { theStop = true; }

signals:
    void finished();

public slots:
    void process();

private:
    TouchRouting& theRouting;
    std::atomic<bool> theStop{false};
};

} // namespace vorntuio
