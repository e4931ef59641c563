#pragma once

// De-glitch filter: a contact that jumps farther than a distance from its last accepted
// position is held there for up to a number of consecutive reports; the next far report is
// accepted. Per contact index; a report that does not touch forgets the contact.

#include <QtGlobal>

#include <map>
#include <utility>

class DeglitchFilter
{
public:
    // calPoints: the distance in calibrated units; packets: how many far reports are held.
    // Either 0 switches the filter off.
    void Filter(int contact, bool touching, qint64& x, qint64& y, double calPoints, double packets);

    std::map<int, std::pair<qint64, qint64>> deglitchLast;
    std::map<int, int> deglitchCount;
};
