#pragma once

// A short, time-windowed list of samples of one finger (or of a scroll's motion), from which
// smoothed positions and velocities are read. Times are milliseconds; velocities come out in the
// values' units per millisecond.

#include "vorn-gestures/recognition/vector2d.h"

#include <deque>

class MotionHistory
{
public:
    struct Sample
    {
        Vector2D value;
        double time;
    };

    explicit MotionHistory(double windowMs = 100);

    void setWindow(double windowMs);
    // Adds the newest sample and drops the oldest while the list spans more than the window;
    // returns the span that is left.
    double addSample(const Vector2D& value, double time);

    // The mean of the newest sample and of the following ones younger than span; the zero
    // vector when empty.
    Vector2D averageValue(double span) const;
    // The longest of those values (an older one of equal length wins); the zero vector when empty.
    Vector2D largestValue(double span) const;
    // From the first sample more than span older than the newest to the newest; the zero vector
    // when there is none or no time passed between them.
    Vector2D velocity(double span) const;
    // The mean of segment velocities, each from its anchor to the first sample more than minStep
    // older, back to the first sample older than maxAge once a segment was taken.
    Vector2D averageVelocity(double minStep, double maxAge) const;

    void keepNewest();
    void clear();
    // Newest time - oldest time; 0 with fewer than two samples.
    double timeSpan() const;
    int size() const { return int(theSamples.size()); }

private:
    std::deque<Sample> theSamples; // newest first
    double theWindow;
};
