#pragma once

#include <QElapsedTimer>
#include <QPointF>

// Posts mouse events of the Quartz types into the user's session (SyntheticInput), counting
// clicks as the window server would: a press soon enough after the last one, with the same
// button and less than 17 pixels away, is one more click.
class QuartzMousePoster
{
public:
    // Posts one event of the type (1 left down ... 27 other dragged) at x, y in global pixels.
    void post(unsigned int type, float x, float y);

    // The system's double-click interval in ms; the session's value is read on the GUI thread
    // and handed over (QStyleHints).
    void setDoubleClickInterval(int ms) { theDoubleClickMs = ms; }
    int doubleClickInterval() const { return theDoubleClickMs; }

private:
    void countClicks(unsigned int type, int button, const QPointF& at);

    int theDoubleClickMs = 400;
    QElapsedTimer theClickTimer;
    int theLastButton = -1;
    QPointF theLastClick;
    qint64 theClickCount = 0;
};

// Posts through the process's one Quartz poster (its state is the process's).
void postMouseEventCGEventInterface(unsigned int type, float x, float y);
QuartzMousePoster& processQuartzPoster();
