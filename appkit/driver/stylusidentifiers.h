#pragma once

// Contact numbers: a digitiser record names its contact only by three bytes of its header. The
// apps that keep state per contact (the TUIO server, the annotation and test tools) turn them
// into a number per device that stays with the contact slot for the life of the process.

#include "vornpointerevent.h"

#include <QHash>
#include <QtGlobal>

// The key of one contact slot of a device.
struct HXStylusIdentifiers
{
    quint8 stylus = 0;
    quint8 sourceReport = 0;
    quint8 sourceInterface = 0;

    static HXStylusIdentifiers of(const _PointerEvent& event);
};

bool operator==(const HXStylusIdentifiers& a, const HXStylusIdentifiers& b);
// seed XOR stylus XOR sourceReport XOR sourceInterface.
uint qHash(const HXStylusIdentifiers& key, uint seed = 0);

// The numbers of one device's contact slots: the first key seen gets 0, each new key the next
// number; a key keeps its number for good, so a finger lifted and put down again in the same slot
// gets the same number. Not thread-safe: its owner serialises the calls.
class ContactNumbering
{
public:
    int numberFor(const HXStylusIdentifiers& key);

private:
    QHash<HXStylusIdentifiers, int> theNumbers;
    int theNext = 0;
};
