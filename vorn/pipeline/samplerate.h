#pragma once

// The sample-rate limiter: of the reports of a contact that are no touch or lift edge, only a
// share of rate percent (in steps of 10) passes, by a mask of ten bits per rate that a counter
// per contact walks through. Rate 100, or one outside 10..99, passes everything.

#include <QtGlobal>

#include <map>
#include <utility>

class SampleRateLimiter
{
public:
    // The ten-bit mask of a rate: rate / 10 of its bits set; 0x3FF outside 10..99.
    static int Mask(int rate);

    // True when the report passes. stylus: the record's contact byte; edge: tip now differs from
    // tip before.
    bool Pass(quint8 stylus, int rate, bool edge);

    // Per contact byte: the counter and the mask.
    std::map<unsigned int, std::pair<int, int>> sampleState;
    int lastSampleRate = -1;
};
