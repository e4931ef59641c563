#pragma once

// A one-shot thread that registers every row of the callback table with the daemon again after
// a connection came up, each with its own mask, function and context, so the daemon's
// registrations equal the table after a daemon restart and registrations made before HXApiOpen
// reach it. The event thread starts it and deletes it once it has finished.

#include "api/apieventthread.h"

#include <QThread>

#include <vector>

class APIReconnectThread : public QThread
{
    Q_OBJECT
public:
    explicit APIReconnectThread(const std::vector<APIEventThread::Row>& rows);
    ~APIReconnectThread() override;

    // The registrations, one request each; a refused one is logged and the next follows.
    void OnStarted();

protected:
    void run() override;

private:
    const std::vector<APIEventThread::Row> theRows;
};
