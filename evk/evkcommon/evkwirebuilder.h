#pragma once

// The wire form of an argument vector (see EVKArgs) built item by item in one buffer that is kept
// from form to form: a sender of many small items writes each one in place, with no string per
// item and no fresh buffer per form.

#include <QByteArray>

class EVKWireBuilder
{
public:
    static constexpr int kCountSize = 2;  // little-endian uint16 item count
    static constexpr int kLengthSize = 4; // little-endian int32 byte length before each item

    // Starts a new form, with room for at least this many bytes; the buffer keeps its capacity.
    void Clear(int reserve = 0);
    // An item's bytes are appended to Bytes() between BeginItem and EndItem.
    void BeginItem();
    QByteArray& Bytes() { return theBytes; }
    void EndItem();
    // The form so far, with its count.
    const QByteArray& Wire();

private:
    QByteArray theBytes;
    int theItemAt = -1;
    quint32 theCount = 0;
};
