#pragma once

// The message engine shared by the client and the server socket. So far: the framework's default
// port and the gzip helpers that the cipher and the file transfer compress files with.

class ClientSocket;
class EVKRequest;
class QIODevice;

class CommonSocket
{
public:
    // Default TCP port of client and server.
    static int theDefaultPort;

    // Writes everything left in input (open for reading) gzip-compressed into output (closed; it
    // is opened for writing and closed again). False when the output cannot be opened or written,
    // the input cannot be read, or the request's cancel text is set; the output then holds an
    // incomplete stream. A progress socket is told the bytes done after each piece.
    static bool Compress(QIODevice* input, QIODevice* output, const EVKRequest* request = nullptr,
                         ClientSocket* progressSocket = nullptr);

    // Writes the gzip-decompressed input (closed; it is opened for reading and closed again) into
    // output (open for writing). False when the input is not a complete, undamaged gzip stream or
    // the output cannot be written; what was decoded up to the fault has been written.
    static bool Uncompress(QIODevice* input, QIODevice* output);
};
