#include "api/settingsimport.h"

#include "api/lasterror.h"
#include "api/settingaccess.h"
#include "api/settingsfileformat.h"
#include "api/include/vornsettingsfile.h"

#include <QFile>

namespace {
const QString kNullValue = QStringLiteral("<NULL-VALUE>");
// A larger file is refused before it is read whole into this process; it bounds every value too.
const qint64 kMaxFileBytes = kVornMaxSettingsFileBytes;

bool fail(const QString& message)
{
    LastError::Set(message);
    return false;
}
}

bool SettingsImport::Read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Error: unable to open file"));
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return fail(QStringLiteral("Error: unable to open file"));
    if (bytes.size() > kMaxFileBytes)
        return fail(QStringLiteral("Error: file too large (more than %1 bytes)").arg(kMaxFileBytes));

    // The file is Latin-1, as the export writes it.
    QStringList lines = QString::fromLatin1(bytes).split(QLatin1Char('\n'));
    // The LF that ends the last line starts no line of its own.
    if (lines.last().isEmpty())
        lines.removeLast();
    bool inSection = false;
    for (const QString& line : lines) {
        if (!ParseLine(line, inSection))
            return fail(QStringLiteral("Error: file format error"));
    }
    return true;
}

bool SettingsImport::ParseLine(QString line, bool& inSection)
{
    line.remove(QLatin1Char('\r'));
    if (line.startsWith(SettingsFileFormat::kNamePrefix)) {
        line.remove(SettingsFileFormat::kEnd);
        theSteps.push_back({Step::Pattern, 0, line.mid(SettingsFileFormat::kNamePrefix.size()), QString()});
        return true;
    }
    if (line.startsWith(SettingsFileFormat::kDevicePrefix)) {
        line.remove(SettingsFileFormat::kEnd);
        unsigned char device = 0;
        if (!SettingsFileFormat::ParseDevice(line.mid(SettingsFileFormat::kDevicePrefix.size()), device))
            return false;
        theSteps.push_back({Step::Device, device, QString(), QString()});
        inSection = true;
        return true;
    }
    const int equals = line.indexOf(QLatin1Char('='));
    // A setting needs a name: the driver would store a nameless one.
    if (!inSection || equals <= 0)
        return false;
    theSteps.push_back({Step::Setting, 0, line.left(equals), line.mid(equals + 1)});
    return true;
}

void SettingsImport::Apply() const
{
    QStringList patterns;
    unsigned char device = 0;
    for (const Step& step : theSteps) {
        switch (step.kind) {
        case Step::Pattern:
            patterns << step.name;
            break;
        case Step::Device:
            // Each pattern empties the section's scope before its lines set it again.
            device = step.device;
            for (const QString& pattern : patterns)
                SetSettingText(device, pattern, kNullValue, false, false);
            break;
        case Step::Setting:
            SetSettingText(device, step.name, step.value, true, false);
            break;
        }
    }
}
