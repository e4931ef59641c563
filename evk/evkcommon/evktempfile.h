#pragma once

// Scratch files that disappear with their object: each EVKTempFile names a new numbered file
// (1.tmp, 2.tmp, ... a.tmp, 10.tmp) in one folder that the process makes for itself on first use,
// <temp>/<program name>-XXXXXX. Also the cleanup of dated files in the salvage folder.

#include <QFile>
#include <QString>

class QTemporaryDir;

class EVKTempFile : public QFile
{
public:
    // Names the next file; it is neither created nor opened. When the process's folder cannot be
    // made the name stays empty, so open() fails.
    EVKTempFile();
    // Closes the file and removes it from disk.
    ~EVKTempFile() override;

    // QFile::open; opening for writing creates the file.
    bool open(OpenMode mode) override;

    // Forgets the process's folder after clearing folders of earlier runs (see the .cpp).
    static void HousekeepOld();
    // Removes the process's folder with everything in it; the next file gets a new folder.
    static void housekeep();
    // Deletes files of the salvage folder (pov/salvagefolder) whose name dates them more than
    // pov/salvagehousekeepdays (30) days back: the 8 characters yyyyMMdd that begin the last 15 of
    // the name. Files without such a date stay.
    static void HousekeepSalvage();
    // False when the process list shows a line that is just the program's base name, or cannot be
    // read.
    static bool IsFirstRunningInstance();

    static QTemporaryDir* theTempFolder;
    static quint32 theNextFileNumber;

private:
    QString theFilePath;
};

// first, a backslash unless first is empty or ends in "/" or a backslash, then second.
QString ConcatExternalPath(const QString& first, const QString& second);
