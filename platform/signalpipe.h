#pragma once

// Unix signals handled on the thread that made the pipe: the handler only writes the signal's
// number into a socket pair, and a notifier on that thread reads it and calls the receiver,
// where anything may be done (log, store, quit the event loop). Neither a log call nor a quit is
// safe inside a signal handler.

#include <QList>

#include <functional>
#include <memory>

class QSocketNotifier;

class SignalPipe
{
public:
    using Receiver = std::function<void(int number)>;

    // Routes each signal to the receiver, called from the event loop of the calling thread once
    // per signal received, in order. One pipe at a time in a process: while another lives this
    // one routes nothing and isValid() is false.
    SignalPipe(const QList<int>& signalNumbers, Receiver receiver);
    // Gives the signals back their default handling.
    ~SignalPipe();

    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;

    bool isValid() const { return theNotifier != nullptr; }

private:
    void readSignals();

    QList<int> theSignals;
    Receiver theReceiver;
    std::unique_ptr<QSocketNotifier> theNotifier;
};
