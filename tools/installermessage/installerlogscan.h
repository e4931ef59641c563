#pragma once

#include <QByteArray>
#include <QString>

// Where the installation now under way starts in the Installer's log.
struct InstallerLogScan
{
    bool found = false;
    QString tag;        // "Installer[" + the process id text + "]"
    QString pidText;    // what stood between the brackets
    qint64 startOffset = 0; // byte offset of the earliest line that carries the tag
};

// Finds the last Installer entry of log (one byte one character) and the earliest line of the
// whole log that carries its tag. A line with "Installer[" but no "]" after it is passed over.
InstallerLogScan scanInstallerLog(const QByteArray& log);
