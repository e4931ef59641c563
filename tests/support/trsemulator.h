#pragma once

// A TRS controller: 16-bit words, reached by class requests to the device carrying short
// commands (0x0A 0x03 'R' <word low> <word high> reads, 0x0A 0x05 'W' <word low> <word high>
// <byte 1> <byte 2> writes) and answered with seven bytes on the input endpoint: 0x06 'r' (or
// 'w' for a write), the word address, the word's two bytes, 0x00. Byte address 2w holds word
// w's first byte.
//
// Command words: 0xD011 at 0x101 recalibrates; 0xB011 at 0x102 restarts (no answer; back to
// the application); 0x1E51 at 0x103 runs the self test, after which 0x103 reads 0x00FE;
// 0xD00F at 0x104 enters in-system programming (no answer). 0x108 holds the mode (3
// application, 2 bootloader): writing 0xA001 starts the bootloader, whose first read of 0x108
// gives 1 (changing). In the bootloader 0x109 holds its status: 1 waiting for the unlock
// packet, 2 waiting for frame data, 4 a frame's CRC was wrong; 64-byte packets on
// interrupt-OUT endpoint 3 (0x81, sequence, count, payload) carry the unlock (0xDC 0xAA) and
// then frames, each starting with its length (two bytes, high first); after a whole frame the
// status is 2 again.
//
// Golden references: 0xA005 at 0x10B starts their creation; 0x10A's first byte holds its state
// (0 initial, 1 busy, 2 failed, 3 done): busy for the next two reads of 0x10A, then done.
//
// Own faults: "nak" answers without any 0x06 byte, "lone06" answers 0x06 alone, "crc" fails
// every frame, "accepted" leaves the status at 5 (frame accepted) after every frame,
// "refsfailed" ends the reference creation failed, "refsinit" back in the initial state,
// "refsbusy" never ends it, and "norestart" leaves the controller in its bootloader after a
// restart.

#include "controlleremulator.h"

class TrsEmulator : public ControllerEmulator
{
public:
    TrsEmulator();

    // The 16-bit word (first byte low).
    quint16 word(int address) const;

protected:
    std::optional<FakeUsbBackend::Answer> onControl(const FakeUsbBackend::Setup& setup, Output& output) override;
    void onInterruptOut(int endpoint, const QByteArray& bytes, Output& output) override;

private:
    quint16 Word(int address);
    void SetWord(int address, quint16 value);
    // False for a command the controller does not answer.
    bool Written(int address, quint16 value);
    void Reply(Output& output, char kind, int address, quint16 value);
    void Bootloader(const QByteArray& packet);
    // The reference state a read of 0x10A gives now.
    void AdvanceReferences();

    bool theModeChanging = false;
    int theFrameLeft = 0;
    bool theReferencesRunning = false;
    int theBusyReads = 0;
};
