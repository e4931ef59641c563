/*
 * Turns the three header bytes that name a contact into a hash key, and each new key into the next
 * free number.
 */
#include "appkit/driver/stylusidentifiers.h"

HXStylusIdentifiers HXStylusIdentifiers::of(const _PointerEvent& event)
{
    HXStylusIdentifiers key;
    key.stylus = event.stylus;
    key.sourceReport = event.sourceReport;
    key.sourceInterface = event.sourceInterface;
    return key;
}

bool operator==(const HXStylusIdentifiers& a, const HXStylusIdentifiers& b)
{
    return a.stylus == b.stylus && a.sourceReport == b.sourceReport && a.sourceInterface == b.sourceInterface;
}

uint qHash(const HXStylusIdentifiers& key, uint seed)
{
    // XOR ignores order, so the bytes 1, 2, 3 and 3, 2, 1 hash alike; operator== tells such keys
    // apart.
    return seed ^ uint(key.stylus) ^ uint(key.sourceReport) ^ uint(key.sourceInterface);
}

int ContactNumbering::numberFor(const HXStylusIdentifiers& key)
{
    const auto found = theNumbers.constFind(key);
    if (found != theNumbers.constEnd())
        return found.value();
    // Entries are not removed, so a number is not given out twice.
    const int number = theNext++;
    theNumbers.insert(key, number);
    return number;
}
