#pragma once

// Sends this process's standard output into a file for as long as the object lives, so a test can
// read what the code under test printed.

#include <QByteArray>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

class StdoutCapture
{
public:
    StdoutCapture()
    {
        std::fflush(stdout);
        if (!theFile.open())
            return;
        theSaved = dup(STDOUT_FILENO);
        dup2(theFile.handle(), STDOUT_FILENO);
    }
    ~StdoutCapture() { restore(); }

    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    // Ends the capture and returns what was printed.
    QByteArray text()
    {
        restore();
        theFile.seek(0);
        return theFile.readAll();
    }

private:
    void restore()
    {
        if (theSaved < 0)
            return;
        std::fflush(stdout);
        dup2(theSaved, STDOUT_FILENO);
        close(theSaved);
        theSaved = -1;
    }

    QTemporaryFile theFile;
    int theSaved = -1;
};
