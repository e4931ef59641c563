#pragma once

#include <QObject>
#include <QTimer>

class QAbstractItemView;

namespace vornkit {

// Scrolls an item view while a drag hovers within its auto-scroll margin of the top or bottom
// edge, faster nearer the edge. Install it on the view's viewport; it consumes no event.
class AutomaticScroller : public QObject
{
    Q_OBJECT
public:
    explicit AutomaticScroller(QAbstractItemView* view);
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Pixels per tick: negative scrolls up, 0 while outside the margins.
    int speed() const { return theSpeed; }
    bool isScrolling() const { return theTimer.isActive(); }
    static constexpr int kTickMs = 33;

private slots:
    void onTimerFired();

private:
    QAbstractItemView* theView;
    QTimer theTimer;
    int theSpeed = 0;
};

} // namespace vornkit
