#include "api/settingsexport.h"

#include "api/devicelist.h"
#include "api/internalrequest.h"
#include "api/lasterror.h"
#include "api/settingsfileformat.h"

#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkparsedargs.h"

#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {
bool fail(const QString& message)
{
    LastError::Set(message);
    return false;
}
}

bool SettingsExport::Run(const QString& devices, const QString& names, const QString& path, bool failIfExists)
{
    QStringList deviceList;
    if (!DeviceList(devices, deviceList))
        return false;
    const QStringList patterns = names.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (failIfExists && QFileInfo::exists(path))
        return fail(QStringLiteral("Error: file exists"));

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Error: unable to open file"));
    for (const QString& pattern : patterns) {
        if (!Write(file, SettingsFileFormat::kNamePrefix + pattern + SettingsFileFormat::kEnd))
            return false;
    }
    for (const QString& device : deviceList) {
        if (!WriteSection(file, device, patterns))
            return false; // the save file is discarded
    }
    if (!file.commit())
        return fail(QStringLiteral("Error: unable to write file"));
    return true;
}

// Every item is checked here, so that the file names no device that the import would refuse.
bool SettingsExport::DeviceList(const QString& devices, QStringList& list)
{
    if (devices == QLatin1String("**") || devices == QLatin1String("*")) {
        if (devices == QLatin1String("**"))
            list << QStringLiteral("0");
        std::vector<unsigned char> handles;
        if (!AllDevices(handles))
            return false;
        for (unsigned char handle : handles)
            list << QString::number(handle);
        return true;
    }
    list = devices.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& item : list) {
        unsigned char device = 0;
        if (!SettingsFileFormat::ParseDevice(item, device))
            return fail(QStringLiteral("Error: invalid device ") + item);
    }
    return true;
}

bool SettingsExport::WriteSection(QSaveFile& file, const QString& device, const QStringList& patterns)
{
    if (!Write(file, SettingsFileFormat::kDevicePrefix + device + SettingsFileFormat::kEnd))
        return false;
    for (const QString& pattern : patterns) {
        std::vector<QString> items;
        EVKArgs::MakeArg(items, QStringLiteral("mode"), QStringLiteral("vornutilsget"));
        EVKArgs::MakeArg(items, QStringLiteral("id"), device);
        EVKArgs::MakeArg(items, QStringLiteral("name"), pattern);
        EVKParsedArgs reply;
        if (!InternalRequest(items, reply))
            return false;
        const std::vector<QString>& settingNames = reply.NamedVector(QStringLiteral("name"));
        const std::vector<QString>& values = reply.NamedVector(QStringLiteral("value"));
        const size_t rows = std::min(settingNames.size(), values.size());
        for (size_t i = 0; i < rows; ++i) {
            if (!Write(file, settingNames[i] + QLatin1Char('=') + values[i]))
                return false;
        }
    }
    return true;
}

bool SettingsExport::Write(QSaveFile& file, const QString& line)
{
    const QByteArray bytes = (line + QLatin1Char('\n')).toLatin1();
    if (file.write(bytes) != bytes.size())
        return fail(QStringLiteral("Error: unable to write file"));
    return true;
}
