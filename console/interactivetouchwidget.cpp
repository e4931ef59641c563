/*
 * Turns a stream of hold-progress records into a ring drawn around the pointer. DoInteractiveTouch
 * filters each record, converts its ticks to percent and creates, updates or deletes the one
 * widget, which paints its arc from the share SetPct gave it. The process-wide RingState carries
 * the ring, its device and the last progress from one record to the next, without a lock, so
 * records must be handled on one thread.
 */
#include "console/interactivetouchwidget.h"

#include "console/agentsettings.h"

#include <QCursor>
#include <QPainter>

namespace {
const int kDefaultRadius = 52;
const int kDefaultPenWidth = 9;
const QColor kDefaultColour(56, 120, 190);
// The setting is read into a buffer of this size; a longer text does not fit and gives the
// default colour.
const int kColourBufferSize = 16;
// Progress in percent from which the ring shows, and the growth that makes it redraw.
const unsigned kShowFrom = 42;
const unsigned kRedrawStep = 6;

QColor ringColour()
{
    const QString text = AgentSettings::text(0, QStringLiteral("interactivetouchpencolour"));
    if (text.size() >= kColourBufferSize)
        return kDefaultColour;
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 3)
        return kDefaultColour;
    return QColor(parts.at(0).toInt(), parts.at(1).toInt(), parts.at(2).toInt(), 255);
}

int orDefault(int value, int fallback)
{
    return value != 0 ? value : fallback;
}

// The state of the one ring of the process.
struct RingState
{
    InteractiveTouchWidget* ring = nullptr;
    unsigned char device = 0;
    unsigned previous = 0;
    unsigned lastRedraw = 0;
    bool active = false;
};

RingState& state()
{
    static RingState ringState;
    return ringState;
}

void removeRing(RingState& ring)
{
    delete ring.ring;
    ring.ring = nullptr;
    ring.device = 0;
}
}

InteractiveTouchWidget::InteractiveTouchWidget(QWidget*)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("background: transparent"));
    const QPoint centre = QCursor::pos();
    theRadius = orDefault(AgentSettings::integer(0, "interactivetouchradius"), kDefaultRadius);
    thePenWidth = orDefault(AgentSettings::integer(0, "interactivetouchpenwidth"), kDefaultPenWidth);
    thePen.setWidth(thePenWidth);
    thePen.setColor(ringColour());
    // Half of side, so the pointer sits in the middle: with radius 52 and pen width 9 the offset
    // is 66 and the window 132 pixels square.
    const int offset = theRadius + thePenWidth + 5;
    const int side = 2 * (theRadius + thePenWidth) + 10;
    setGeometry(centre.x() - offset, centre.y() - offset, side, side);
}

void InteractiveTouchWidget::SetPct(int percent)
{
    thePercent = percent;
    repaint();
}

void InteractiveTouchWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(thePen);
    const QRect arc(thePenWidth, thePenWidth, width() - 2 * thePenWidth, height() - 2 * thePenWidth);
    // Qt counts arcs in sixteenths of a degree from three o'clock, 5760 to a full circle, and a
    // negative span runs clockwise: 50 percent gives -2880.
    painter.drawArc(arc, 0, thePercent * 5760 / -100);
}

InteractiveTouchWidget* InteractiveTouchWidget::current()
{
    return state().ring;
}

void InteractiveTouchWidget::DoInteractiveTouch(const _PointerEvent& record)
{
    RingState& ring = state();
    // A record that arrives while another is being handled is dropped; leave clears the flag on
    // every return below.
    if (ring.active)
        return;
    ring.active = true;
    struct Leave
    {
        RingState& ring;
        ~Leave() { ring.active = false; }
    } leave{ring};

    if (ring.device != 0 && ring.device != record.hDevice)
        return;
    const unsigned elapsed = unsigned(record._pe._interactiveTouchEvent.elapsedTicks);
    const unsigned total = unsigned(record._pe._interactiveTouchEvent.neededTicks);
    unsigned progress = 0;
    if (total != 0) {
        progress = elapsed * 100 / total;
        if (progress == ring.previous)
            return;
    } else if (ring.previous == 0) {
        return;
    }
    ring.previous = progress;
    // Zero lets the first progress from 42 on pass the redraw step below.
    if (!ring.ring)
        ring.lastRedraw = 0;
    if (progress < kShowFrom) {
        removeRing(ring);
        return;
    }
    // The difference is unsigned, so progress that falls back, such as from 60 to 50, wraps to a
    // large number and redraws.
    if (progress - ring.lastRedraw < kRedrawStep)
        return;
    ring.lastRedraw = progress;
    const int value = int(progress) * 100 - 4000;
    // Stretches the visible range over the ring: 42 gives 200 / 60 = 3, 94 gives 90, and from 95
    // on the ring is full.
    const int fill = value > 5459 ? 100 : value / 60;
    if (!ring.ring) {
        ring.ring = new InteractiveTouchWidget;
        ring.device = record.hDevice;
        ring.ring->show();
    }
    ring.ring->SetPct(fill);
}
