#include "fakeshellprocess.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <unistd.h>

FakeShellProcess::FakeShellProcess(FakeShellCalls& calls) : theCalls(calls)
{
    ShellProcess::setInstance(this);
}

FakeShellProcess::~FakeShellProcess()
{
    ShellProcess::setInstance(nullptr);
}

void FakeShellProcess::runInMainThread(std::function<void()> work)
{
    theCalls.record(QStringLiteral("runInMainThread"));
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

qint64 FakeShellProcess::currentProcessId()
{
    return getpid();
}
