#pragma once

#include "vorn-gestures/recognition/vector2d.h"

#include <QObject>

// The worker of one window-action thread: one of its slots runs once on the thread, with the
// screen point of the action, and then emits finished, which ends the thread and deletes both.
class ThreadedActionWorker : public QObject
{
    Q_OBJECT
public:
    explicit ThreadedActionWorker(const Vector2D& point)
        : thePoint(point)
    {
    }

signals:
    void finished();

public slots:
    void doClose();
    void doMinimize();
    void doZoom();
    void doFullScreen();
    void doToggleNotificationCenter();

private:
    const Vector2D thePoint;
};
