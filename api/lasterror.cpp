#include "api/lasterror.h"

#include <QMutex>

namespace {
QMutex& theMutex()
{
    static QMutex mutex;
    return mutex;
}

QString& gLastError()
{
    static QString text;
    return text;
}
}

void LastError::Set(const QString& text)
{
    QMutexLocker lock(&theMutex());
    gLastError() = text;
}

QString LastError::Text()
{
    QMutexLocker lock(&theMutex());
    return gLastError();
}
