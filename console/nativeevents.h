#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

// The agent's native event filter: it lets every event through and emits nothing of its own;
// its signals are where display and device changes of the window system would be announced.
class NativeEvents : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    using QObject::QObject;

    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

signals:
    void sigDisplayChange();
    void sigDeviceChange();
};
