#include "vorn-gestures/recognition/motionhistory.h"

MotionHistory::MotionHistory(double windowMs)
    : theWindow(windowMs)
{
}

void MotionHistory::setWindow(double windowMs)
{
    theWindow = windowMs;
}

double MotionHistory::addSample(const Vector2D& value, double time)
{
    theSamples.push_front({value, time});
    while (theSamples.front().time - theSamples.back().time > theWindow)
        theSamples.pop_back();
    return theSamples.front().time - theSamples.back().time;
}

Vector2D MotionHistory::averageValue(double span) const
{
    if (theSamples.empty())
        return kZeroVector;
    const double newest = theSamples.front().time;
    Vector2D sum = theSamples.front().value;
    int count = 1;
    for (auto sample = theSamples.begin() + 1; sample != theSamples.end() && newest - sample->time < span; ++sample) {
        sum += sample->value;
        ++count;
    }
    return sum / count;
}

Vector2D MotionHistory::largestValue(double span) const
{
    if (theSamples.empty())
        return kZeroVector;
    const double newest = theSamples.front().time;
    Vector2D largest = theSamples.front().value;
    for (auto sample = theSamples.begin() + 1; sample != theSamples.end() && newest - sample->time < span; ++sample) {
        if (sample->value.lengthSquared() >= largest.lengthSquared())
            largest = sample->value;
    }
    return largest;
}

Vector2D MotionHistory::velocity(double span) const
{
    if (theSamples.size() < 2)
        return kZeroVector;
    const Sample& newest = theSamples.front();
    for (auto sample = theSamples.begin() + 1; sample != theSamples.end(); ++sample) {
        const double elapsed = newest.time - sample->time;
        if (elapsed > span)
            return elapsed == 0 ? kZeroVector : (newest.value - sample->value) / elapsed;
    }
    return kZeroVector;
}

Vector2D MotionHistory::averageVelocity(double minStep, double maxAge) const
{
    if (theSamples.size() < 2)
        return kZeroVector;
    const double newest = theSamples.front().time;
    const Sample* anchor = &theSamples.front();
    Vector2D sum = kZeroVector;
    int segments = 0;
    for (auto sample = theSamples.begin() + 1; sample != theSamples.end(); ++sample) {
        if (segments > 0 && newest - sample->time > maxAge)
            break;
        const double step = anchor->time - sample->time;
        if (step > minStep) {
            if (step != 0) {
                sum += (anchor->value - sample->value) / step;
                ++segments;
            }
            anchor = &*sample;
        }
    }
    return segments == 0 ? kZeroVector : sum / segments;
}

void MotionHistory::keepNewest()
{
    if (theSamples.size() > 1)
        theSamples.erase(theSamples.begin() + 1, theSamples.end());
}

void MotionHistory::clear()
{
    theSamples.clear();
}

double MotionHistory::timeSpan() const
{
    if (theSamples.size() < 2)
        return 0;
    return theSamples.front().time - theSamples.back().time;
}
