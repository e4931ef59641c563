#pragma once

// The event filter that the framework installs on main windows and on the login dialog. It lets
// every event through unchanged.

#include <QObject>

class AltKeyMonitor : public QObject
{
    Q_OBJECT
public:
    // The one instance, made on first use; it lives until the process ends.
    static AltKeyMonitor* Instance();

    bool eventFilter(QObject* watched, QEvent* event) override;

    static AltKeyMonitor* theInstance;

private:
    AltKeyMonitor() = default;
};
