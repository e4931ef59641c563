#include "api/settingsfileformat.h"

const QString SettingsFileFormat::kNamePrefix = QStringLiteral("[Name=");
const QString SettingsFileFormat::kDevicePrefix = QStringLiteral("[Device=");
const QString SettingsFileFormat::kEnd = QStringLiteral("]");

bool SettingsFileFormat::ParseDevice(const QString& text, unsigned char& device)
{
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    if (!ok || number < 0 || number > 255)
        return false;
    device = static_cast<unsigned char>(number);
    return true;
}
