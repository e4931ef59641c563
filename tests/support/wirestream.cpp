#include "wirestream.h"

bool WireStream::next(WireRecord& out)
{
    if (theBuffer.isEmpty())
        return false;
    out = WireRecord();
    out.kind = theBuffer[0];
    if (out.kind == ControlRecord::kKeepAlive) {
        out.record = theBuffer.left(1);
        theBuffer.remove(0, 1);
        return true;
    }
    if (theBuffer.size() < ControlRecord::kSize)
        return false;
    out.record = theBuffer.left(ControlRecord::kSize);
    int length = ControlRecord::kSize;
    if (out.kind == ControlRecord::kHeader) {
        out.header = HeaderMessage::Decode(out.record.constData());
        const int size = out.header.thePayloadSize;
        // A header that announces no sensible block stands alone: the peer under test rejects it.
        if (size > 0 && size <= 65535) {
            if (theBuffer.size() < length + 1 + size)
                return false;
            out.payload = theBuffer.mid(length + 1, size);
            length += 1 + size;
        }
    }
    theBuffer.remove(0, length);
    return true;
}
