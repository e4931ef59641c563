#pragma once

// Sends one of this process's standard streams (STDOUT_FILENO or STDERR_FILENO) into a file for as
// long as the object lives, so a test can read what the code under test printed.

#include <QByteArray>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

class OutputCapture
{
public:
    explicit OutputCapture(int descriptor = STDOUT_FILENO)
        : theDescriptor(descriptor)
    {
        flushAll();
        if (!theFile.open())
            return;
        theSaved = dup(theDescriptor);
        dup2(theFile.handle(), theDescriptor);
    }
    ~OutputCapture() { restore(); }

    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    // Ends the capture and returns what was printed.
    QByteArray text()
    {
        restore();
        theFile.seek(0);
        return theFile.readAll();
    }

private:
    static void flushAll()
    {
        std::fflush(stdout);
        std::fflush(stderr);
    }

    void restore()
    {
        if (theSaved < 0)
            return;
        flushAll();
        dup2(theSaved, theDescriptor);
        close(theSaved);
        theSaved = -1;
    }

    int theDescriptor;
    QTemporaryFile theFile;
    int theSaved = -1;
};
