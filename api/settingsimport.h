#pragma once

// Reads a settings export file back into the daemon's settings. The whole file is read and
// checked before anything is sent, so a file with a format error changes nothing.

#include <QString>
#include <QStringList>

#include <vector>

class SettingsImport
{
public:
    // Reads and checks the file; false with the last error set.
    bool Read(const QString& path);
    // Sends the file's deletions and settings in file order. Refused settings (a read-only one,
    // say) are skipped: their errors only reach the last error text.
    void Apply() const;

private:
    struct Step
    {
        enum Kind { Pattern, Device, Setting } kind;
        unsigned char device;
        QString name;  // the pattern of a name line, the name of a setting line
        QString value;
    };

    bool ParseLine(QString line, bool& inSection);

    std::vector<Step> theSteps;
};
