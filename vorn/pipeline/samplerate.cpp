#include "vorn/pipeline/samplerate.h"

int SampleRateLimiter::Mask(int rate)
{
    static const int kMasks[10] = {0x3FF, 0x001, 0x021, 0x124, 0x0AA, 0x2AA, 0x1B6, 0x3BA, 0x3DE, 0x1FF};
    const int tenths = rate / 10;
    return tenths >= 1 && tenths <= 9 ? kMasks[tenths] : 0x3FF;
}

bool SampleRateLimiter::Pass(quint8 stylus, int rate, bool edge)
{
    if (rate != lastSampleRate) {
        lastSampleRate = rate;
        sampleState.clear();
    }
    if (rate == 100 || edge)
        return true;
    auto entry = sampleState.find(stylus);
    if (entry == sampleState.end())
        entry = sampleState.emplace(stylus, std::make_pair(0, Mask(rate))).first;
    int& counter = entry->second.first;
    counter = counter + 1 == 10 ? 0 : counter + 1;
    return (entry->second.second >> counter) & 1;
}
