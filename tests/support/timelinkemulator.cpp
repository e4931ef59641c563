/*
 * Answers each well-formed report with the 36-byte block it names, after storing the new bytes if
 * it is a write, and drops anything else without a reply.
 */
#include "timelinkemulator.h"

#include <QtEndian>

namespace {
const int kReportSize = 53;
const int kBlockSize = 36;
const int kDataAt = 17;
const int kFirstBlock = 25;
const int kBlocks = 28;
const char kReportId = 0x04;
const char kRead = 0x31;
const char kWrite = 0x32;
}

TimelinkEmulator::TimelinkEmulator()
    : ControllerEmulator(kBlockSize * kBlocks, {QStringLiteral("badreport")})
{
}

void TimelinkEmulator::onInterruptOut(int endpoint, const QByteArray& bytes, Output& output)
{
    if (endpoint != 1 || bytes.size() != kReportSize || bytes.at(0) != kReportId)
        return;
    const char command = bytes.at(1);
    if (command != kRead && command != kWrite)
        return;
    // Widened to 64 bits so that a number below 25 turns negative and is refused instead of
    // wrapping. Block 26 gives index 1, hence address 36.
    const qint64 block = qint64(qFromLittleEndian<quint32>(bytes.constData() + 5)) - kFirstBlock;
    if (block < 0 || block >= kBlocks)
        return;
    const int address = int(block) * kBlockSize;
    if (command == kWrite)
        write(address, bytes.mid(kDataAt, kBlockSize));
    QByteArray report(1, hasFault(QStringLiteral("badreport")) ? char(0x05) : kReportId);
    report += bytes.mid(1, kDataAt - 1);
    report += read(address, kBlockSize);
    send(output, QByteArray(2, '\0'));
    send(output, report);
}
