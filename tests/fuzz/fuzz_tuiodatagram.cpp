// TUIO datagrams as any host that reaches the port might send them: the client must never read
// outside a datagram, and what it reports must stay inside its bounds (live cursors with ids of
// their own, every removal of a cursor it added, the waiting frames bounded).
//
// Input: datagrams, each a sender byte (which of four senders it comes from), a 16-bit length and
// its bytes; each is handed over in a buffer of exactly its length.

#include "appkit/tuioclient/tuioframereader.h"

#include <oscpack/ip/IpEndpointName.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>

namespace {

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_tuiodatagram: %s\n", what);
        std::abort();
    }
}

class Checker : public TUIO::TuioListener
{
public:
    void addTuioObject(TUIO::TuioObject*) override {}
    void updateTuioObject(TUIO::TuioObject*) override {}
    void removeTuioObject(TUIO::TuioObject*) override {}
    void addTuioCursor(TUIO::TuioCursor* cursor) override
    {
        Require(theIds.insert(cursor->getCursorID()).second, "a cursor id given twice");
        Require(theIds.size() <= TUIO::TuioFrameReader::kMostCursors, "more live cursors than the bound");
    }
    void updateTuioCursor(TUIO::TuioCursor* cursor) override
    {
        Require(theIds.count(cursor->getCursorID()) == 1, "an update of a cursor never added");
    }
    void removeTuioCursor(TUIO::TuioCursor* cursor) override
    {
        Require(theIds.erase(cursor->getCursorID()) == 1, "a removal of a cursor never added");
    }
    void refresh(TUIO::TuioTime) override {}

    std::size_t liveCount() const { return theIds.size(); }

private:
    std::set<int> theIds;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TUIO::TuioFrameReader reader;
    Checker checker;
    reader.addListener(&checker);
    std::size_t offset = 0;
    while (size - offset >= 3) {
        const IpEndpointName sender(0x7f000001, 40000 + data[offset] % 4);
        std::size_t length = std::size_t(data[offset + 1]) << 8 | data[offset + 2];
        offset += 3;
        if (length > size - offset)
            length = size - offset;
        const auto datagram = std::make_unique<char[]>(length ? length : 1);
        std::copy(data + offset, data + offset + length, datagram.get());
        offset += length;
        reader.ProcessPacket(datagram.get(), int(length), sender);
        Require(reader.pendingSetCount() <= 4 * TUIO::TuioFrameReader::kMostFrameSets, "waiting sets past the bound");
        Require(reader.cursors().size() == checker.liveCount(), "live cursors other than the reported ones");
    }
    return 0;
}
