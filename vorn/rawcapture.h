#pragma once

// The raw-data capture file ("vorn.raw.txt" by default in the tools): every packet the data
// source receives while a capture runs, one line of "%2.2X " bytes each, under a "-- from "
// heading whenever the source changes, with "[pause]" after a silence. Primary thread only.

#include <QElapsedTimer>
#include <QFile>
#include <QString>

class DataEvent;

class RawCapture
{
public:
    // Opens path for writing, truncating it. Throws "Already recording" while a capture runs,
    // "Unable to open log file <path>" when it cannot be opened; the running capture stays.
    void Start(const QString& path);
    // Closes the file; nothing when no capture runs.
    void End();
    bool IsRunning() const { return theFile.isOpen(); }

    // Writes the packet when a capture runs; otherwise forgets the last source, so that the
    // next capture begins with a heading. Write errors are ignored.
    void Record(const DataEvent& event);

    // A gap longer than this between two lines writes "[pause]"; tests shorten it.
    int pauseAfterMs = 500;

private:
    QFile theFile;
    QString theLastFrom;
    QElapsedTimer theLastTime;
};
