#pragma once

// Clients that come and go by the hundred against the real daemon while touches flow, and the
// daemon's own figures from /proc: what the churn test and the churn benchmark share.

#include <QString>
#include <QStringList>

namespace churn {

// The records a client registers for: one of each per injected touch.
extern const quint64 kTouchRecords;
extern const int kRecordsPerTouch;

// A figure of /proc/<pid>/status ("VmRSS", "VmHWM"), in KiB; -1 when it cannot be read.
qint64 StatusKiB(qint64 pid, const char* name);
// The process's threads now.
int ThreadCount(qint64 pid);

// The items of one "posted" request of injected touches, each a move to another place of the
// device.
QStringList Touches(const QString& device, int first, int count);

// One short-lived client: it identifies itself as process pid, registers for the touch records
// as its first command, and leaves as soon as the daemon starts to push records to it, without
// answering. False when the daemon did not take the client on (no answering ident within the
// bound).
bool ComeAndGo(quint16 port, qint64 pid);

} // namespace churn
