// A TRS controller's firmware update: the controller is switched to its bootloader, unlocked,
// sent the file's frames in 64-byte packets, restarted and asked for its mode.
//
// The file is hexadecimal text: per frame four characters of its length in bytes, then twice
// that many characters of data.

#include "utils/utilstrs.h"

#include "appkit/utilsbase/utilsdevices.h"
#include "utils/utilsoutput.h"
#include "utils/utilswait.h"

#include "vornapiinternal.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {
const int kPacketSize = 64;
const int kPayloadSize = 61;
const unsigned char kBootPacket = 0x81;
const unsigned char kUnlockSequence = 1;
const int kFirstPacketChars = 116;
const int kPacketChars = 120;
const int kStars = 50;
const int kFrameStatusPolls = 60;
const int kSettleSeconds = 20;
const int kRestartSeconds = 5;
const int kConnectPolls = 31;
const int kRestartAttempts = 3;
const char kRuler[] = "|--------|---------|---------|---------|---------|";

// Every failure: the message (after a line end where the controller's state is in doubt) on
// standard error, and -1.
int Fail(const char* message, bool newLineFirst = false)
{
    ErrLine(QByteArray(newLineFirst ? "\n" : "") + message);
    return -1;
}

void SendPacket(unsigned char sequence, const QByteArray& payloadText, int count)
{
    QByteArray macro = "[HEX][USB idx=1 ep=03]";
    for (const int byte : {int(kBootPacket), int(sequence), count})
        macro += QByteArray::number(byte, 16).toUpper().rightJustified(2, '0') + ' ';
    // The file's characters go as they are; the rest of the payload is zeros.
    for (int i = 0; i < kPayloadSize; ++i)
        macro += (2 * i + 1 < payloadText.size() ? payloadText.mid(2 * i, 2) : QByteArray("00")) + ' ';
    macro += "[END]";
    QByteArray unused;
    HXApiSendLegacyMacroSynchronous(gSelectedDevice, QString::fromLatin1(macro), unused);
}

void Dots(int seconds)
{
    for (int i = 0; i < seconds; ++i) {
        InternalApiSleep(TrsTimings::secondMs);
        Out(".");
        std::fflush(stdout);
    }
}

class FirmwareUpdate
{
public:
    explicit FirmwareUpdate(QFile& file)
        : theFile(file)
        , theSize(file.size())
    {
    }

    int run()
    {
        if (const int failed = enterBootloader())
            return failed;
        if (const int failed = unlock())
            return failed;
        OutLine("Updating firmware");
        OutLine("Warning:  Do not disconnect as this will damage the controller");
        OutLine(kRuler);
        if (const int failed = sendFrames())
            return failed;
        stars(kStars);
        OutLine("\nwaiting for controller\n");
        Dots(kSettleSeconds);
        return restart();
    }

private:
    int enterBootloader()
    {
        unsigned short mode = 0;
        if (!TrsGet(kTrsMode, mode))
            return Fail("Get mode failed");
        if (mode == kTrsModeApplication && !TrsSet(kTrsMode, kTrsEnterBootloader))
            return Fail("Set bootloader mode failed");
        do {
            InternalApiSleep(TrsTimings::secondMs);
            if (!TrsGet(kTrsMode, mode))
                return Fail("Get mode (s/b bootloader) failed");
        } while (mode == kTrsModeChanging);
        if (mode != kTrsModeBootloader && !TrsSet(kTrsMode, kTrsEnterBootloader))
            return Fail("Set bootloader mode failed");
        return 0;
    }

    int unlock()
    {
        unsigned short status = 0;
        if (!TrsGet(kTrsBootStatus, status))
            return Fail("Get mxt status code failed");
        while (status == kTrsWaitingUnlock) {
            SendPacket(kUnlockSequence, "DCAA", 2);
            InternalApiSleep(TrsTimings::unlockMs);
            if (!TrsGet(kTrsBootStatus, status))
                return Fail("Get mxt status code (TRS_MXT_STATUS_WAITING_FRAME_DATA) failed");
            if (status == kTrsWaitingUnlock)
                InternalApiSleep(TrsTimings::secondMs);
        }
        if (status == kTrsCrcError)
            return Fail("Controller CRC error, possible bad update please replug and try again");
        if (status != kTrsWaitingFrame)
            return Fail("Failed to unlock boot loader");
        return 0;
    }

    int sendFrames()
    {
        for (;;) {
            const QByteArray lengthText = theFile.read(4);
            if (lengthText.isEmpty())
                return 0;
            if (lengthText.size() < 4 || theFile.atEnd())
                return Fail("Unexpected end of file", true);
            stars(int(theFile.pos() * 100 / theSize) / 2);
            const int frameChars = 2 * int(std::strtol(lengthText.constData(), nullptr, 16));
            if (frameChars == 0)
                continue;
            if (const int failed = sendFrame(lengthText, frameChars))
                return failed;
            if (const int failed = waitForFrameStatus())
                return failed;
        }
    }

    int sendFrame(const QByteArray& lengthText, int frameChars)
    {
        for (int left = frameChars, packet = 0; left > 0; ++packet) {
            const int chars = qMin(left, packet == 0 ? kFirstPacketChars : kPacketChars);
            const QByteArray data = theFile.read(chars);
            if (data.size() != chars)
                return Fail("Unexpected end of file");
            const QByteArray payload = packet == 0 ? lengthText + data : data;
            SendPacket(theSequence++, payload, payload.size() / 2);
            InternalApiSleep(TrsTimings::packetPauseMs);
            left -= chars;
        }
        return 0;
    }

    // The controller's verdict on the frame; the wait is bounded, and Ctrl+C ends it.
    int waitForFrameStatus()
    {
        for (int poll = 0; poll < kFrameStatusPolls; ++poll) {
            if (!SleepUnlessInterrupted(TrsTimings::secondMs))
                break;
            unsigned short status = 0;
            if (!TrsGet(kTrsBootStatus, status))
                return Fail("Get mxt status code (while waiting for TRS_MXT_STATUS_WAITING_FRAME_DATA) failed", true);
            if (status == kTrsWaitingFrame || (status == kTrsFrameAccepted && theFile.pos() >= theSize - 1))
                return 0;
            if (status == kTrsCrcError)
                return Fail("CRC error reported by controller", true);
        }
        return Fail("Gave up waiting for TRS_MXT_STATUS_WAITING_FRAME_DATA after the frame", true);
    }

    int restart()
    {
        for (int attempt = 0; attempt < kRestartAttempts; ++attempt) {
            if (!TrsSet(kTrsRestart, 0))
                return Fail("Restart failed", true);
            Dots(kRestartSeconds);
            if (!waitForConnection())
                return Fail("Controller not detected", true);
            Dots(kRestartSeconds);
            unsigned short mode = 0;
            if (!TrsGet(kTrsMode, mode))
                continue;
            if (mode != kTrsModeApplication)
                return Fail("Update failed", true);
            OutLine("\nUpdate successful");
            return 0;
        }
        return Fail("Get state failed", true);
    }

    bool waitForConnection()
    {
        for (int poll = 0; poll < kConnectPolls; ++poll) {
            InternalApiSleep(TrsTimings::secondMs);
            const bool connected = IsDeviceConnected(gSelectedDevice);
            Out(".");
            std::fflush(stdout);
            if (connected)
                return true;
        }
        return false;
    }

    // Prints "*" until count have been printed in all.
    void stars(int count)
    {
        for (; theStars < count; ++theStars)
            Out("*");
        std::fflush(stdout);
    }

    QFile& theFile;
    const qint64 theSize;
    unsigned char theSequence = 2;
    int theStars = 0;
};
}

int TrsFirmwareUpdate(const QByteArray& path)
{
    QFile file(QFile::decodeName(path));
    if (!file.exists())
        return Fail("File not found");
    if (!file.open(QIODevice::ReadOnly))
        return Fail("Open file failed");
    return FirmwareUpdate(file).run();
}
