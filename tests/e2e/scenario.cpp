/*
 * Turns expectations into closures that judge a Seen later, when the touches are over. A factory
 * captures its arguments by value, so the verdict may outlive the call that made it. Most of them
 * break the recorder's lines into events of one kind, compare the words by position, and return an
 * empty string for a pass or a message that quotes what came. Verdicts about keys, scrolling and
 * the desktop finish with noPresses(), so that a stray click fails them too.
 */
#include "scenario.h"

#include <QPoint>
#include <QRegularExpression>

namespace verdicts {
namespace {
// In pixels, as a Manhattan distance: 2 across and 1 down is still near, 2 across and 2 down is
// not.
constexpr int kNear = 3;

// A recorder line without its first word: "press 1 960 540" becomes kind "press" and words 1, 960,
// 540. The checks rely on these positions: button, x, y for a press or release; direction first
// and modifiers fourth for a scroll; key, then modifiers for a key.
struct Event
{
    QString kind;
    QStringList words;
};

QList<Event> events(const Seen& seen, const QString& kind)
{
    QList<Event> found;
    for (const QString& line : seen.recorder) {
        const QStringList words = line.split(QLatin1Char(' '));
        // value() gives an empty string past the end, so a short line cannot index out of range
        // here or in the checks.
        if (words.value(0) == kind)
            found.append({kind, words.mid(1)});
    }
    return found;
}

QPoint pointOf(const Event& event)
{
    return QPoint(event.words.value(1).toInt(), event.words.value(2).toInt());
}

bool near(const QPoint& a, const QPointF& b)
{
    return (a - b.toPoint()).manhattanLength() <= kNear;
}

QString described(const Seen& seen)
{
    return QStringLiteral("the recorder got [%1]").arg(seen.recorder.join(QStringLiteral(" | ")));
}

QString noPresses(const Seen& seen)
{
    return events(seen, QStringLiteral("press")).isEmpty() ? QString() : QStringLiteral("a button was pressed: ") + described(seen);
}
}

Verdict clickAt(int button, const QPointF& at)
{
    return [=](const Seen& seen) {
        const QList<Event> presses = events(seen, QStringLiteral("press"));
        const QList<Event> releases = events(seen, QStringLiteral("release"));
        // The sizes are tested first; the indexing after them relies on there being exactly one of
        // each.
        if (presses.size() != 1 || releases.size() != 1 || presses[0].words.value(0).toInt() != button
            || releases[0].words.value(0).toInt() != button || !near(pointOf(presses[0]), at)
            || !near(pointOf(releases[0]), at))
            return QStringLiteral("no single click of button %1 at %2,%3: ").arg(button).arg(at.x()).arg(at.y())
                + described(seen);
        return QString();
    };
}

Verdict clicks(int button, int count)
{
    return [=](const Seen& seen) {
        const QList<Event> presses = events(seen, QStringLiteral("press"));
        const QList<Event> releases = events(seen, QStringLiteral("release"));
        // The totals take in all buttons, so one extra press of another button fails the count as
        // well. A count of 0 asks for no press and no release.
        bool right = presses.size() == count && releases.size() == count;
        for (const Event& event : presses + releases)
            right = right && event.words.value(0).toInt() == button;
        return right ? QString() : QStringLiteral("not %1 clicks of button %2: ").arg(count).arg(button) + described(seen);
    };
}

// Judges the two ends; the movement between them is not looked at.
Verdict dragged(int button, const QPointF& from, const QPointF& to)
{
    return [=](const Seen& seen) {
        const QList<Event> presses = events(seen, QStringLiteral("press"));
        const QList<Event> releases = events(seen, QStringLiteral("release"));
        if (presses.size() != 1 || releases.size() != 1 || presses[0].words.value(0).toInt() != button
            || !near(pointOf(presses[0]), from) || !near(pointOf(releases[0]), to))
            return QStringLiteral("no drag of button %1 from %2,%3 to %4,%5: ")
                       .arg(button)
                       .arg(from.x())
                       .arg(from.y())
                       .arg(to.x())
                       .arg(to.y())
                + described(seen);
        return QString();
    };
}

Verdict scrolled(const QString& direction, int atLeast, const QString& modifiers)
{
    static const QHash<QString, QString> opposite{{"up", "down"}, {"down", "up"}, {"left", "right"}, {"right", "left"}};
    return [=](const Seen& seen) {
        int ours = 0;
        for (const Event& event : events(seen, QStringLiteral("scroll"))) {
            // One step the other way fails at once, whatever its modifiers and however many right
            // ones came. Steps across the direction are ignored.
            if (event.words.value(0) == opposite.value(direction))
                return QStringLiteral("a wheel step the other way: ") + described(seen);
            // With "up", 3 and "none", three plain steps and one with control count as 3 and pass;
            // two plain and two with control count as 2 and fail.
            if (event.words.value(0) == direction && event.words.value(3) == modifiers)
                ++ours;
        }
        if (ours < atLeast)
            return QStringLiteral("fewer than %1 wheel steps %2 with %3: ").arg(atLeast).arg(direction, modifiers)
                + described(seen);
        return noPresses(seen);
    };
}

Verdict keyedAmong(const QString& key, const QString& modifiers)
{
    return [=](const Seen& seen) {
        for (const Event& event : events(seen, QStringLiteral("key"))) {
            if (event.words.value(0) == key && event.words.value(1) == modifiers)
                return QString();
        }
        return QStringLiteral("no key %1 with %2: ").arg(key, modifiers) + described(seen);
    };
}

Verdict keyed(const QString& key, const QString& modifiers)
{
    return allOf(keyedAmong(key, modifiers), [](const Seen& seen) { return noPresses(seen); });
}

Verdict desktopMoved(int delta)
{
    return [=](const Seen& seen) {
        // The difference is signed and does not wrap: from desktop 3 to 0 is -3, not 1.
        if (seen.desktopAfter - seen.desktopBefore != delta)
            return QStringLiteral("the desktop went from %1 to %2, not by %3")
                .arg(seen.desktopBefore)
                .arg(seen.desktopAfter)
                .arg(delta);
        return noPresses(seen);
    };
}

Verdict keysAtTheServer(const QString& keys)
{
    return [=](const Seen& seen) {
        const QString got = seen.serverKeys.join(QStringLiteral(", "));
        // One string comparison checks keys, order and number together, so the expected text must
        // use the same ", " between entries.
        return got == keys ? noPresses(seen) : QStringLiteral("the X server got the keys [%1]").arg(got);
    };
}

Verdict desktopShown()
{
    return [](const Seen& seen) {
        // Anything but 1 fails, including the -1 that Seen starts with.
        return seen.showingDesktop == 1 ? noPresses(seen) : QStringLiteral("the desktop is not shown");
    };
}

Verdict recorderMinimised()
{
    return [](const Seen& seen) {
        return seen.recorderState == 3 ? noPresses(seen)
                                       : QStringLiteral("the recorder window's state is %1, not minimised").arg(seen.recorderState);
    };
}

Verdict nothingButLogged(const QByteArray& text)
{
    return [=](const Seen& seen) {
        // An empty recorder already rules out presses, so noPresses() is not needed here.
        if (!seen.recorder.isEmpty())
            return QStringLiteral("something reached the desktop: ") + described(seen);
        if (!seen.log.contains(text))
            return QStringLiteral("the log has no \"%1\"").arg(QString::fromLatin1(text));
        return QString();
    };
}

// The second verdict runs when the first passes, so the message is that of the first failure. The
// result is a Verdict again and can be nested to join more than two.
Verdict allOf(const Verdict& first, const Verdict& second)
{
    return [=](const Seen& seen) {
        const QString one = first(seen);
        return one.isEmpty() ? second(seen) : one;
    };
}
}
