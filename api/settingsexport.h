#pragma once

// Writes chosen settings of chosen devices into a settings export file. The file appears only
// when every request succeeded: a failed export leaves what was there before.

#include <QString>
#include <QStringList>

class QSaveFile;

class SettingsExport
{
public:
    // devices: "**" (the global scope, then every device), "*" (every device) or handles
    // separated by commas; names: patterns separated by commas. False with the last error set.
    static bool Run(const QString& devices, const QString& names, const QString& path, bool failIfExists);

private:
    static bool DeviceList(const QString& devices, QStringList& list);
    static bool WriteSection(QSaveFile& file, const QString& device, const QStringList& patterns);
    static bool Write(QSaveFile& file, const QString& line);
};
