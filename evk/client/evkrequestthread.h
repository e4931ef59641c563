#pragma once

// The one thread that runs every request's background action.

#include <QThread>

class EVKRequestThread : public QThread
{
    Q_OBJECT
public:
    EVKRequestThread();
    ~EVKRequestThread() override;

    // Set by EVKRequest::Start, cleared by EVKRequest::Stop; under the request lock.
    bool theRunning;

protected:
    void run() override;
};
