// The structure check every TUIO datagram passes before oscpack reads it: what a sender may
// write is taken, and every way a datagram can claim more than it holds is refused. What the
// check takes, oscpack parses and walks without reading outside the bytes.

#include "appkit/tuioclient/oscpacketcheck.h"

#include <oscpack/osc/OscOutboundPacketStream.h>
#include <oscpack/osc/OscReceivedElements.h>

#include <QtTest>

using TUIO::OscPacketCheck;

namespace {
// OSC numbers are big-endian, so be32(7) gives the bytes 00 00 00 07 on every host. The same four
// bytes serve as an int argument, as a blob's size and as a bundle element's size.
QByteArray be32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// An OSC string: its bytes, a terminator and padding to four.
QByteArray padded(const QByteArray& text)
{
    // The terminator goes in before the padding, so a text that already fills a multiple of four
    // still grows: "fseq" takes 8 bytes, "/a" takes 4.
    QByteArray bytes = text;
    bytes.append('\0');
    while (bytes.size() % 4)
        bytes.append('\0');
    return bytes;
}

// The arguments are appended as they come, neither padded nor compared with the tags. That lets a
// row claim more in its tags than its arguments hold.
QByteArray message(const QByteArray& address, const QByteArray& tags, const QByteArray& arguments = {})
{
    return padded(address) + padded(tags) + arguments;
}

QByteArray bundle(const QList<QByteArray>& elements)
{
    // The length 8 takes in the literal's own terminator. With the eight bytes of the time tag,
    // whose value is 1, the header is 16 bytes, and an empty bundle is just that.
    QByteArray bytes = QByteArray("#bundle", 8) + QByteArray(7, '\0') + '\1';
    for (const QByteArray& element : elements)
        bytes += be32(quint32(element.size())) + element;
    return bytes;
}

QByteArray nested(int depth)
{
    // Depth 0 is the bare message and each round wraps it in one more bundle.
    // nested(kMostBundleDepth) is therefore the last depth taken, and one more is the first
    // refused.
    QByteArray bytes = message("/tuio/2Dcur", ",si", padded("fseq") + be32(1));
    for (int i = 0; i < depth; ++i)
        bytes = bundle({bytes});
    return bytes;
}

QByteArray tuioFrame()
{
    // Tags and arguments agree here: the five f tags of the second message stand for 20 zero
    // bytes, four for each float.
    return bundle({message("/tuio/2Dcur", ",sii", padded("alive") + be32(1) + be32(2)),
                   message("/tuio/2Dcur", ",sifffff", padded("set") + be32(1) + QByteArray(20, '\0')),
                   message("/tuio/2Dcur", ",si", padded("fseq") + be32(7))});
}

// Every type oscpack writes, in a message of its own writing.
QByteArray everyArgumentType()
{
    char buffer[512];
    // The stream writes into this fixed buffer and throws when it is full, so a longer message
    // needs a larger one.
    osc::OutboundPacketStream stream(buffer, sizeof buffer);
    const char blob[3] = {'a', 'b', 'c'};
    stream << osc::BeginMessage("/every") << osc::int32(-1) << 0.5f << 'c' << osc::RgbaColor(0x11223344)
           << osc::MidiMessage(0x90407f) << osc::int64(1) << osc::TimeTag(2) << 0.25 << "text" << osc::Symbol("sym")
           << osc::Blob(blob, 3) << osc::Blob(blob, 0) << true << false << osc::OscNil << osc::Infinitum
           << osc::BeginArray << osc::int32(3) << osc::BeginArray << osc::EndArray << osc::EndArray
           << osc::EndMessage;
    // QByteArray copies the bytes, so they outlive the local buffer.
    return QByteArray(stream.Data(), int(stream.Size()));
}

// oscpack reads every element and argument of the packet; an exception would mean the check
// took something oscpack refuses.
void walk(const osc::ReceivedPacket& packet)
{
    // An element of a bundle is a whole packet, message or bundle, so the walk calls itself on it.
    // For a packet the check has taken, the depth is bounded by kMostBundleDepth.
    if (packet.IsBundle()) {
        osc::ReceivedBundle bundle(packet);
        for (auto element = bundle.ElementsBegin(); element != bundle.ElementsEnd(); ++element)
            walk(osc::ReceivedPacket(element->Contents(), element->Size()));
        return;
    }
    osc::ReceivedMessage message(packet);
    // Stepping to the next argument makes oscpack work out the size of the current one from its
    // tag and, for strings and blobs, from the bytes themselves. The strlen reads on to the
    // terminator, so it relies on the check having found one.
    for (auto argument = message.ArgumentsBegin(); argument != message.ArgumentsEnd(); ++argument) {
        if (argument->IsBlob()) {
            const void* data = nullptr;
            osc::osc_bundle_element_size_t size = 0;
            argument->AsBlob(data, size);
        } else if (argument->IsString()) {
            (void)std::strlen(argument->AsString());
        }
    }
}
} // namespace

class TestOscPacketCheck : public QObject
{
    Q_OBJECT
private slots:
    void datagrams_data();
    void datagrams();
};

void TestOscPacketCheck::datagrams_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("wellFormed");

    QTest::newRow("a TUIO frame") << tuioFrame() << true;
    QTest::newRow("every argument type") << everyArgumentType() << true;
    QTest::newRow("the address alone") << padded("/tuio/2Dcur") << true;
    // oscpack ends a string at the last byte of a four: padding that is not zero reads on.
    QTest::newRow("an address padded with a letter") << (QByteArray("/tuio?2D\0\0\0D", 12) + padded(",s") + padded("x")) << false;
    // The tag string is a comma and three zeros: a message with no arguments, which is not the
    // same as one without a tag string.
    QTest::newRow("no type tags after the comma") << message("/a", ",") << true;
    QTest::newRow("an empty bundle") << bundle({}) << true;
    // The size says 3 while the blob takes 4 bytes; the literal's terminator serves as the padding
    // byte.
    QTest::newRow("a blob padded to four") << message("/a", ",b", be32(3) + QByteArray("abc", 4)) << true;
    QTest::newRow("bundles nested as deep as taken") << nested(OscPacketCheck::kMostBundleDepth) << true;

    QTest::newRow("the blob of a gigabyte") << QByteArray::fromHex("2f7475696f2f3244637572002c6262004000000000000000")
                                            << false;
    QTest::newRow("a blob one byte past the end") << message("/a", ",b", be32(5) + QByteArray(4, 'x')) << false;
    // Rounding 0xffffffff up to a multiple of four wraps to 0 in 32 bits, which would make this
    // blob look empty and fitting.
    QTest::newRow("a blob of 4 GiB") << message("/a", ",b", be32(0xffffffff)) << false;
    QTest::newRow("a blob without its size") << message("/a", ",b") << false;
    QTest::newRow("an int missing") << message("/a", ",i") << false;
    QTest::newRow("a double cut in half") << message("/a", ",d", be32(0)) << false;
    QTest::newRow("a string missing") << message("/a", ",s") << false;
    QTest::newRow("a string not terminated") << message("/a", ",s", "text") << false;
    QTest::newRow("the second string past the end") << message("/a", ",ss", padded("one")) << false;
    QTest::newRow("type tags not terminated") << padded("/a") + ",iii" << false;
    // Where the tag string should start with a comma stands the zero byte of be32(1).
    QTest::newRow("arguments without type tags") << padded("/a") + be32(1) << false;
    QTest::newRow("an unknown type tag") << message("/a", ",x", be32(1)) << false;
    // Brackets must balance by the end of the tags; the next row has a closing one with none open.
    QTest::newRow("an array not closed") << message("/a", ",[i", be32(1)) << false;
    QTest::newRow("an array closed before it opens") << message("/a", ",]") << false;
    QTest::newRow("an address not terminated") << QByteArray("/abc") << false;
    QTest::newRow("a size not a multiple of four") << padded("/a") + QByteArray(2, '\0') << false;
    QTest::newRow("nothing") << QByteArray() << false;
    QTest::newRow("a bundle element past the end") << bundle({}) + be32(0x100) << false;
    QTest::newRow("a bundle element of no bytes") << bundle({}) + be32(0) << false;
    // Four bytes do follow, so the element fits; its size of 2 is refused because it is not a
    // multiple of four.
    QTest::newRow("a bundle element of two bytes") << bundle({}) + be32(2) + QByteArray(4, '\0') << false;
    // The size of the element is right and only the blob inside lies, claiming 64 bytes with none
    // behind it. The check has to go into the elements to see it.
    QTest::newRow("a bundle holding a broken message") << bundle({message("/a", ",b", be32(64))}) << false;
    QTest::newRow("a bundle header misspelt") << QByteArray("#bundlx", 8) + QByteArray(8, '\0') << false;
    QTest::newRow("a bundle shorter than its header") << QByteArray("#bundle", 8) << false;
    QTest::newRow("bundles nested too deep") << nested(OscPacketCheck::kMostBundleDepth + 1) << false;
}

void TestOscPacketCheck::datagrams()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, wellFormed);
    // A mismatch returns from the test here, so the walk below runs only on bytes the check has
    // really taken, and refused rows never reach oscpack.
    QCOMPARE(OscPacketCheck::isWellFormed(bytes.constData(), std::size_t(bytes.size())), wellFormed);
    if (wellFormed)
        walk(osc::ReceivedPacket(bytes.constData(), std::size_t(bytes.size())));
}

QTEST_GUILESS_MAIN(TestOscPacketCheck)
#include "tst_oscpacketcheck.moc"
