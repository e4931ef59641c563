#pragma once

// The settings export file: Latin-1 lines ended by LF.
//   [Name=<pattern>]     a setting-name pattern ("*" any run of characters, "?" one character)
//   [Device=<handle>]    the start of a device's section; 0 is the global scope
//   <name>=<value>       a setting of the section; the name ends at the first "="
// Every name line comes first; nothing is quoted or escaped.

#include <QString>

class SettingsFileFormat
{
public:
    static const QString kNamePrefix;
    static const QString kDevicePrefix;
    static const QString kEnd;

    // A device handle in decimal, 0 to 255; false for anything else.
    static bool ParseDevice(const QString& text, unsigned char& device);
};
