#pragma once

// The contacts of one end-to-end scenario as a controller reports them: every frameMs one record
// per contact that touches (and one lift record as it ends), in the script that touchplayer.c
// plays. Contacts are paths in screen pixels over time; the daemon maps raw 0..65535 onto the
// monitor's first to last pixel, so each position is given as the raw value that lands on it.

#include <QByteArray>
#include <QPointF>
#include <QRandomGenerator>
#include <QSize>
#include <QVector>

#include <functional>

class TouchScript
{
public:
    TouchScript(int device, const QSize& screen, int frameMs = 5);

    // A contact down at from at startMs, moving evenly to to over durationMs, then lifted.
    TouchScript& stroke(int contact, QPointF from, QPointF to, int startMs, int durationMs);
    // A contact held at at, each sample off by up to jitterPixels either way at random.
    TouchScript& hold(int contact, QPointF at, int startMs, int durationMs, double jitterPixels = 0);
    // A contact along a circle's arc from fromDegrees to toDegrees (clockwise on the screen).
    TouchScript& arc(int contact, QPointF centre, double radius, double fromDegrees, double toDegrees, int startMs,
                     int durationMs);
    // Frames without contacts after the last lift, so the script ends that much later.
    TouchScript& idle(int ms);
    // The other script's contacts too, each begun atMs later than it begins there.
    TouchScript& append(const TouchScript& other, int atMs);

    // What a controller reports in one frame: each contact that touches, and each that lifts.
    struct Contact
    {
        int id = 0;
        QPointF at; // pixels
        bool touching = false;
    };
    using Frame = QVector<Contact>;
    // Every frameMs from 0 to lengthMs().
    QVector<Frame> frames() const;
    int frameMs() const { return theFrameMs; }

    int lengthMs() const;
    // The frames in touchplayer's words.
    QByteArray text() const;
    // The raw value of a pixel on an axis of the given length, as the daemon maps it back.
    static int rawOf(double pixel, int pixels);

private:
    struct Track
    {
        int contact = 0;
        int startMs = 0;
        int endMs = 0;
        std::function<QPointF(double)> at; // the position at a fraction 0..1 of the track
        double jitter = 0;
    };

    QByteArray line(const Contact& contact) const;

    int theDevice;
    QSize theScreen;
    int theFrameMs;
    int theIdleMs = 0;
    QVector<Track> theTracks;
    mutable QRandomGenerator theNoise{11};
};
