#pragma once

// The raw-data capture file ("vorn.raw.txt" by default in the tools): every packet the data
// source receives while a capture runs, one line of "%2.2X " bytes each, under a "-- from "
// heading whenever the source changes, with "[pause]" after a silence. Primary thread only.

#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <functional>

class DataEvent;

class RawCapture
{
public:
    // Opens the file for writing (truncating it) with the daemon's own rights, or through open,
    // which returns false when it cannot. Throws "Already recording" while a capture runs,
    // "Unable to open log file <path>" when it cannot be opened; the running capture stays.
    // Nothing is opened (or truncated) while a capture runs.
    using Opener = std::function<bool(const QString& path, QFile& file)>;
    void Start(const QString& path);
    void Start(const QString& path, const Opener& open);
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
