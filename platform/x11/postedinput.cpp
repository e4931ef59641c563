#include "platform/x11/postedinput.h"

#include <QElapsedTimer>
#include <QMutex>

#include <deque>

namespace {
struct Note
{
    PostedInput::Kind kind;
    int a;
    int b;
    qint64 at;
};

struct Notes
{
    QMutex mutex;
    std::deque<Note> notes;
    QElapsedTimer clock;

    Notes() { clock.start(); }

    void expire(qint64 now)
    {
        while (!notes.empty() && (now - notes.front().at > PostedInput::kLifetimeMs || notes.size() > size_t(PostedInput::kLimit)))
            notes.pop_front();
    }
};

Notes& notes()
{
    static Notes theNotes;
    return theNotes;
}
}

void PostedInput::note(Kind kind, int a, int b)
{
    Notes& all = notes();
    QMutexLocker lock(&all.mutex);
    const qint64 now = all.clock.elapsed();
    all.notes.push_back({kind, a, b, now});
    all.expire(now);
}

bool PostedInput::claim(Kind kind, int a, int b)
{
    Notes& all = notes();
    QMutexLocker lock(&all.mutex);
    all.expire(all.clock.elapsed());
    // The oldest match: events come back in the order they were posted.
    for (auto it = all.notes.begin(); it != all.notes.end(); ++it) {
        if (it->kind == kind && it->a == a && it->b == b) {
            all.notes.erase(it);
            return true;
        }
    }
    return false;
}

void PostedInput::clear()
{
    Notes& all = notes();
    QMutexLocker lock(&all.mutex);
    all.notes.clear();
}
