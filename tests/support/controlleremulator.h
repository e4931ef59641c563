#pragma once

// Touch controllers with an EEPROM, one emulator per command family, as responders of the
// scripted USB host: each keeps an EEPROM byte array and answers the family's frames the way
// the controller does (control-request data stages, or interrupt-IN packets that the daemon
// delivers to clients as raw-data records).
//
// In a test process:     usb.respond(id, ControllerEmulator::create("ar1xxx-usb"));
// In vornfakeusb:        "emulate <id> <family>", then "memory", "store", "fault", "seen"
//                        (tests/usb/fakeusbdaemon.cpp; FakeUsbHost drives them from a test).
//
// Every emulator records, in order, the requests it saw that are not standard USB requests
// (transcript: "control <setup text>" as FakeUsbBackend::Setup::text() writes it, or
// "out <endpoint> <hex>" for an interrupt-OUT transfer), and knows these faults:
//   silent    answers nothing: no packets, and control requests without data
//   stall     stalls every control request
//   readonly  acknowledges writes but keeps its memory
//   noisy     every read answers different data: the n-th read since the fault was set
//             answers its bytes XOR n
//   padded    pads every interrupt-IN packet to 64 bytes
//   bytewise  sends every answer byte in a packet of its own
// and the family's own (faults()).

#include "usbresponder.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

class ControllerEmulator : public UsbResponder
{
public:
    // The family's emulator for an "eeprom.protocol" word: "tsharc-usb", "ar1xxx-usb",
    // "timelink", "zxy100-usb" or "zxy100-serial", "zytronic-usb", "trs"; null for another.
    static std::shared_ptr<ControllerEmulator> create(const QString& family);

    // The EEPROM; bytes outside it read as 0xFF and are not stored.
    QByteArray memory(int address, int count) const;
    void store(int address, const QByteArray& bytes);
    // False for a fault this family does not know.
    bool setFault(const QString& name, bool on);
    QStringList faults() const;
    QStringList transcript() const;
    void clearTranscript();

    std::optional<FakeUsbBackend::Answer> control(const FakeUsbBackend::Setup& setup, Output& output) final;
    void interruptOut(int endpoint, const QByteArray& bytes, Output& output) final;

protected:
    ControllerEmulator(int memorySize, const QStringList& ownFaults);

    // The family's answers, with the emulator's lock held.
    virtual std::optional<FakeUsbBackend::Answer> onControl(const FakeUsbBackend::Setup& setup, Output& output) = 0;
    virtual void onInterruptOut(int endpoint, const QByteArray& bytes, Output& output) = 0;

    // For the families, with the lock held.
    bool hasFault(const QString& name) const { return theFaults.contains(name); }
    // A read of the memory; "noisy" makes each one differ from the last.
    QByteArray read(int address, int count);
    // A write to the memory, unless "readonly".
    void write(int address, const QByteArray& bytes);
    // Queues an answer as the faults shape it.
    void send(Output& output, const QByteArray& bytes, int endpoint = 0x81) const;
    // A control request's answer: the data, none when "silent", a stall with "stall".
    FakeUsbBackend::Answer answer(const QByteArray& data = QByteArray()) const;

private:
    QByteArray bytesAt(int address, int count) const;

    mutable std::mutex theMutex;
    QByteArray theMemory;
    QSet<QString> theFaults;
    const QStringList theKnownFaults;
    QStringList theTranscript;
    quint8 theNoise = 0;
};
