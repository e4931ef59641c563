#pragma once

namespace TUIO {

// The time of a TUIO frame: seconds and microseconds since the client connected.
class TuioTime
{
public:
    TuioTime() = default;
    TuioTime(long seconds, long microseconds)
        : theSeconds(seconds)
        , theMicroseconds(microseconds)
    {
    }

    long getSeconds() const { return theSeconds; }
    long getMicroseconds() const { return theMicroseconds; }
    long getTotalMilliseconds() const { return theSeconds * 1000 + theMicroseconds / 1000; }

private:
    long theSeconds = 0;
    long theMicroseconds = 0;
};

} // namespace TUIO
