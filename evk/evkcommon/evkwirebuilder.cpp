#include "evk/evkcommon/evkwirebuilder.h"

#include <QtEndian>

#include <algorithm>

void EVKWireBuilder::Clear(int reserve)
{
    // Reserved capacity survives the shrink below: the next form reuses the pages.
    theBytes.reserve(std::max(reserve, int(theBytes.capacity())));
    theBytes.resize(kCountSize);
    theItemAt = -1;
    theCount = 0;
}

void EVKWireBuilder::BeginItem()
{
    if (theBytes.isEmpty())
        Clear();
    theItemAt = theBytes.size();
    theBytes.resize(theItemAt + kLengthSize);
}

void EVKWireBuilder::EndItem()
{
    const int length = theBytes.size() - theItemAt - kLengthSize;
    qToLittleEndian<qint32>(qint32(length), theBytes.data() + theItemAt);
    theItemAt = -1;
    ++theCount;
}

const QByteArray& EVKWireBuilder::Wire()
{
    if (theBytes.isEmpty())
        Clear();
    qToLittleEndian<quint16>(quint16(theCount & 0xFFFF), theBytes.data());
    return theBytes;
}
