#pragma once

// The program's configuration: one ini file, located once at start, read by group and key; and,
// as an object, the program's native per-user store (organisation OurCompany(), application
// OurProduct()) for window state. With the ini name "vorn", readers of the group "evk" read the
// [vorn] section.

#include <QDateTime>
#include <QSettings>
#include <QString>

class EVKSettings : public QSettings
{
public:
    // The native per-user store of OurCompany()/OurProduct().
    EVKSettings();
    ~EVKSettings() override;

    // Locates the ini file (beside the program, hidden beside its folder, else in the data store),
    // records the start-up time and reads evk/serverinfo. Called once by EVKInit.
    static void Init();

    // The value, or the default when the key is absent or the file is unreadable or corrupt.
    static QString GetSetting(const QString& group, const QString& key, const QString& defaultValue);
    // The value as an int (0 when it is not a number), or the default when absent.
    static int GetSetting(const QString& group, const QString& key, int defaultValue);
    // Writes into the group named (no redirection). Throws an EVKError when the file cannot be
    // read back or written, so an unreadable or corrupt file is never overwritten.
    static void SetSetting(const QString& group, const QString& key, const QString& value);

    // The value at user/<key>/<key> of the ini file, or the default.
    static QString GetUserSetting(const QString& key, const QString& defaultValue);
    // Always 0.
    static int GetUserSetting(const QString& key, int defaultValue);
    // Stores the value at user/<key>/<key>, where GetUserSetting reads it.
    static void SetUserSetting(const QString& key, const QString& value);

    static void SetApplicationFolderPath(int argc, char** argv);
    static QString GetApplicationBaseName();
    // Slashes become backslashes, doubled separators single; a leading pair stays.
    static QString MakeFilePath(const QString& path);
    static QString MakeSaveFilePath(const QString& path);

    static bool initDone;
    static QString theSettingsFile;
    static QString theApplicationFolder;
    static QString theApplicationFileName;
    static QString theServerInfo;
    static QDateTime theStartupTime;
};

// Splits at the last "."; without one the base is the whole name and the extension empty.
void SplitName(const QString& name, QString& base, QString& extension);
