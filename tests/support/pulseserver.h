#pragma once

// A private PulseAudio server for a test: a null sink ("vorntest") and nothing else, reached only
// through a socket in the test's folder (its runtime folder and home are there too), ended by its
// pid. A recorder (parec) reads the sink's monitor, so a test hears what its clients played.

#include "childprocess.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class PulseServer
{
public:
    // The folder holds the socket, the server's home and its log; keep its path short (a socket
    // name has at most 107 bytes).
    explicit PulseServer(const QString& folder);
    ~PulseServer();

    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    // Starts the server and waits until it answers on its socket; false, with the reason (the
    // server's log) in error(), when PulseAudio is missing or cannot start here.
    bool start();
    void stop();

    // PULSE_SERVER, XDG_RUNTIME_DIR, HOME and CANBERRA_DRIVER (pulse) for a client of this server.
    QList<QPair<QByteArray, QByteArray>> environment() const;

    // Records the sink's monitor (mono, 16 bits, 44100 Hz) until stopRecording, from when the
    // recorder delivers its first samples; false with the reason in error().
    bool startRecording();
    // The loudest sample recorded so far (0 for silence), -1 when nothing was recorded.
    int loudest() const;
    // Stops the recorder; the loudest sample it recorded.
    int stopRecording();

    QString error() const { return theError; }

    // Writes a WAV file (mono, 16 bits, 44100 Hz) of a 440 Hz tone at half the full scale.
    static bool writeTone(const QString& file, int milliseconds);

private:
    bool answers() const;

    const QString theFolder;
    ChildProcess theServer;
    ChildProcess theRecorder;
    QString theError;
};
