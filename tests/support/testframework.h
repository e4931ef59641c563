#pragma once

// Starts the framework core inside a test process, the way the client library does, but with
// everything under a private VORN_ROOT. Call once, from initTestCase, before any log line or
// settings read.

#include <QByteArray>
#include <QString>
#include <QStringList>

class TestFramework
{
public:
    // Sets VORN_ROOT to a new temporary folder (kept until the process ends), the identity (all
    // users, the program name, ini name and data folder "vorn"), creates the data store, writes
    // iniText (when given) as its vorn.ini and calls EVKInit.
    static void init(const QString& programName = QStringLiteral("vorntest"), const QByteArray& iniText = QByteArray());

    static QString root();      // the VORN_ROOT folder
    static QString dataStore(); // <root>/Library/Preferences/vorn
    static QString iniFile();   // <dataStore>/vorn.ini

    // Writes a file, creating its folder; false on error.
    static bool writeFile(const QString& path, const QByteArray& contents);
    static QByteArray readFile(const QString& path);

    // The physical lines of the log file without their time stamps (the 21 characters
    // "yyyy/MM/dd-hh:mm:ss: "); every line must end in CR LF.
    static QStringList logTexts(const QString& logFile);
    // Empties the log file, opens it and switches on exactly the types of mask (lines of the
    // always-written type are written whatever the mask).
    static void freshLog(int mask);
};
