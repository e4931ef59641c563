#pragma once

// Low-pass filter: each contact's position moves toward every new report by the fraction
// 1 / gain of the way. A contact starts afresh (its first report taken as it is) after a report
// whose status byte was 0. The state is kept for contact indexes 0 .. kContacts - 1; contacts
// beyond pass unfiltered.

#include <QtGlobal>

class LowPassFilter
{
public:
    static constexpr int kContacts = 256;

    LowPassFilter();

    // gain 0 switches the filter off. A result that is no finite number (a gain near 0) leaves
    // the point as it came. False when the contact index is beyond the state kept.
    bool Filter(quint32 contact, quint8 contactStatus, qint64& x, qint64& y, double gain);

    quint8 lowPassRestart[kContacts];
    double lowPassX[kContacts];
    double lowPassY[kContacts];
};
