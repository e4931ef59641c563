#include "vorn/pipeline/deglitchfilter.h"

#include <cmath>

void DeglitchFilter::Filter(int contact, bool touching, qint64& x, qint64& y, double calPoints, double packets)
{
    if (calPoints == 0 || packets == 0)
        return;
    if (!touching) {
        deglitchCount.erase(contact);
        deglitchLast.erase(contact);
        return;
    }
    const auto last = deglitchLast.find(contact);
    if (last != deglitchLast.end()
        && (std::fabs(double(x - last->second.first)) > calPoints || std::fabs(double(y - last->second.second)) > calPoints)) {
        int& count = deglitchCount[contact];
        if (packets > count) {
            ++count;
            x = last->second.first;
            y = last->second.second;
            return;
        }
    }
    deglitchCount[contact] = 0;
    deglitchLast[contact] = std::make_pair(x, y);
}
