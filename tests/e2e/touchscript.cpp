/*
 * Keeps a list of tracks, each a contact, a time span and a function from a fraction 0..1 to a
 * position, and samples them in fixed steps when frames() is called. The building methods return
 * the object, so calls chain. frames() gives positions in pixels; text() turns them into the raw
 * values and lines touchplayer reads.
 */
#include "touchscript.h"

#include <QMap>
#include <QtMath>

#include <algorithm>
#include <cmath>

TouchScript::TouchScript(int device, const QSize& screen, int frameMs)
    : theDevice(device)
    , theScreen(screen)
    , theFrameMs(frameMs)
{
}

TouchScript& TouchScript::stroke(int contact, QPointF from, QPointF to, int startMs, int durationMs)
{
    // The lambda copies its arguments, as it runs after this call has returned.
    theTracks.append({contact, startMs, startMs + durationMs, [=](double f) { return from + (to - from) * f; }, 0});
    return *this;
}

TouchScript& TouchScript::hold(int contact, QPointF at, int startMs, int durationMs, double jitterPixels)
{
    theTracks.append({contact, startMs, startMs + durationMs, [=](double) { return at; }, jitterPixels});
    return *this;
}

TouchScript& TouchScript::arc(int contact, QPointF centre, double radius, double fromDegrees, double toDegrees,
                              int startMs, int durationMs)
{
    theTracks.append({contact, startMs, startMs + durationMs,
                      [=](double f) {
                          // Screen y grows downwards, so a rising angle turns clockwise: with
                          // radius 200, 90 degrees lies 200 px below the centre.
                          const double angle = qDegreesToRadians(fromDegrees + (toDegrees - fromDegrees) * f);
                          return centre + radius * QPointF(std::cos(angle), std::sin(angle));
                      },
                      0});
    return *this;
}

TouchScript& TouchScript::idle(int ms)
{
    theIdleMs += ms;
    return *this;
}

TouchScript& TouchScript::append(const TouchScript& other, int atMs)
{
    for (Track track : other.theTracks) {
        track.startMs += atMs;
        track.endMs += atMs;
        theTracks.append(track);
    }
    // The idle time follows the last lift of both scripts together, so the longer one is kept, not
    // the sum.
    theIdleMs = std::max(theIdleMs, other.theIdleMs);
    return *this;
}

int TouchScript::lengthMs() const
{
    int end = 0;
    for (const Track& track : theTracks)
        end = std::max(end, track.endMs);
    // The extra frame makes room for the lift: a hold from 0 to 40 at 5 ms frames touches last at
    // 40 and lifts at 45.
    return end + theFrameMs + theIdleMs;
}

int TouchScript::rawOf(double pixel, int pixels)
{
    // Rounding up keeps the value from falling short of its pixel. Pixel 960 of 1920 gives
    // 32784.6: 32785 maps back to 960.01, while 32784 would give 959.98. The clamp holds positions
    // off the screen within the range touchplayer accepts.
    const double raw = std::ceil(std::round(pixel) * 65535.0 / (pixels - 1));
    return int(std::clamp(raw, 0.0, 65535.0));
}

QByteArray TouchScript::line(const Contact& contact) const
{
    return "touch " + QByteArray::number(theDevice) + ' ' + QByteArray::number(rawOf(contact.at.x(), theScreen.width()))
        + ' ' + QByteArray::number(rawOf(contact.at.y(), theScreen.height())) + ' ' + QByteArray::number(contact.id)
        + ' ' + (contact.touching ? '1' : '0') + '\n';
}

QVector<TouchScript::Frame> TouchScript::frames() const
{
    // Per contact: the track that covers the frame (the later one where two meet, so a stroke
    // that follows a hold of the same contact goes on without a lift), else a lift once.
    QMap<int, QPointF> touching;
    QVector<Frame> frames;
    const int length = lengthMs();
    for (int t = 0; t <= length; t += theFrameMs) {
        QMap<int, const Track*> covering;
        for (const Track& track : theTracks) {
            if (t >= track.startMs && t <= track.endMs
                && (!covering.contains(track.contact) || covering[track.contact]->startMs <= track.startMs))
                covering[track.contact] = &track;
        }
        Frame frame;
        for (auto it = covering.cbegin(); it != covering.cend(); ++it) {
            const Track& track = *it.value();
            // At least 1, so a track of no length does not divide by zero.
            const double span = std::max(1, track.endMs - track.startMs);
            const QPointF at = track.at(std::min(1.0, (t - track.startMs) / span));
            // Each axis is off by -1 to 1 times the jitter. The generator moves on with every
            // call, so a second frames() gives other noise.
            const QPointF noise = track.jitter * QPointF(theNoise.bounded(2.0) - 1, theNoise.bounded(2.0) - 1);
            frame.append({track.contact, at + noise, true});
            // Kept without the noise; the lift is reported here.
            touching[track.contact] = at;
        }
        for (auto it = touching.begin(); it != touching.end();) {
            if (covering.contains(it.key())) {
                ++it;
                continue;
            }
            frame.append({it.key(), it.value(), false});
            // Forgetting the contact is what makes its lift come only once.
            it = touching.erase(it);
        }
        frames.append(frame);
    }
    return frames;
}

QByteArray TouchScript::text() const
{
    QByteArray script;
    for (const Frame& frame : frames()) {
        for (const Contact& contact : frame)
            script += line(contact);
        // Written for empty frames too, which is how idle time passes.
        script += "wait " + QByteArray::number(theFrameMs) + '\n';
    }
    return script;
}
