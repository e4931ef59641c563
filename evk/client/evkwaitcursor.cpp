/*
 * Pushes and restores the application's override cursor and keeps theStackCount beside it, so that
 * Pop can take off the counted cursors and return their number for a later Push.
 */
#include "evk/client/evkwaitcursor.h"

#include <QCursor>
#include <QGuiApplication>

int EVKWaitCursor::theStackCount = 0;

EVKWaitCursor::EVKWaitCursor()
    : theDone(false)
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    ++theStackCount;
}

EVKWaitCursor::~EVKWaitCursor()
{
    if (!theDone)
        Done();
}

void EVKWaitCursor::Done()
{
    theDone = true;
    if (theStackCount > 0)
        --theStackCount;
    QGuiApplication::restoreOverrideCursor();
}

int EVKWaitCursor::Pop()
{
    const int count = theStackCount;
    while (theStackCount > 0) {
        QGuiApplication::restoreOverrideCursor();
        --theStackCount;
    }
    return count;
}

void EVKWaitCursor::Push(int n)
{
    if (n <= 0)
        return;
    // After Pop returned 3, Push(3) sets a single override cursor and raises the count from 0 to
    // 3.
    if (theStackCount == 0)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    theStackCount += n;
}
