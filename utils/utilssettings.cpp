// Reading and writing the driver's settings for the selected device.

#include "utils/utilscommands.h"
#include "utils/utilsmonitors.h"
#include "utils/utilsoutput.h"
#include "utils/utilsrequest.h"

#include "evk/evkcommon/evkargs.h"
#include "vornapi.h"
#include "vornapiinternal.h"

#include <QFile>
#include <QStringList>

namespace {
const QChar kLineFeed = QLatin1Char('\n');

// "(x,y)" names the screen whose top-left corner lies within 2 pixels of x,y: the value becomes
// its number. Anything else is kept as typed. False when the screens cannot be read.
bool MonitorNumberValue(QByteArray& value)
{
    const QStringList parts = TextOf(value).remove(QLatin1Char('(')).remove(QLatin1Char(')')).split(QLatin1Char(','));
    if (parts.size() != 2)
        return true;
    QList<DisplayInfo> screens;
    if (!DesktopScreens(screens))
        return false;
    const int x = parts.at(0).toInt();
    const int y = parts.at(1).toInt();
    for (int i = 0; i < screens.size(); ++i) {
        const QPoint corner = screens.at(i).geometry.topLeft();
        if (qAbs(corner.x() - x) <= 2 && qAbs(corner.y() - y) <= 2) {
            value = QByteArray::number(i + 1);
            break;
        }
    }
    return true;
}

// Writes the entries of a multi-line setting, one line feed between neighbours.
void WriteLines(const QByteArray& name, const QStringList& lines)
{
    if (!HXApiSetSetting(gSelectedDevice, TextOf(name), lines.join(kLineFeed), 1))
        PrintLastError();
}

QStringList LinesOf(const QByteArray& name)
{
    return HXApiGetSetting(gSelectedDevice, TextOf(name)).split(kLineFeed, Qt::SkipEmptyParts);
}

int SetDeviceInt(const Words& words, const char* name, int value)
{
    if (!WordCountIs(words, 1))
        return -1;
    if (!SelectedDeviceFound())
        return -1;
    HXApiSetSettingFromInt(gSelectedDevice, name, value, 1);
    return 0;
}
}

int DoGet(const Words& words)
{
    if (!WordCountIs(words, 2))
        return -1;
    std::vector<QString> items = DeviceRequestItems(QStringLiteral("vornutilsget"), gSelectedDevice);
    EVKArgs::MakeArg(items, QStringLiteral("name"), TextOf(words.at(1)));
    EVKParsedArgs reply;
    if (!GenericRequest(items, &reply)) {
        PrintLastError();
        return 0;
    }
    const std::vector<QString>& names = reply.NamedVector(QStringLiteral("name"));
    const std::vector<QString>& values = reply.NamedVector(QStringLiteral("value"));
    for (size_t i = 0; i < names.size(); ++i)
        OutLine(Local(names[i]) + ": " + Local(i < values.size() ? values[i] : QString()));
    return 1;
}

int DoSet(const Words& words)
{
    if (!WordCountIs(words, 3))
        return -1;
    QByteArray value = words.at(2);
    if (words.at(1) == "monitor_number" && value.startsWith('(') && !MonitorNumberValue(value))
        return -1;
    if (!HXApiSetSetting(gSelectedDevice, words.at(1).constData(), value.constData(), 1))
        PrintLastError();
    return 0;
}

int DoSetPlus(const Words& words)
{
    if (!WordCountIs(words, 3))
        return -1;
    WriteLines(words.at(1), LinesOf(words.at(1)) << TextOf(words.at(2)));
    return 0;
}

int DoSetMinus(const Words& words)
{
    if (!WordCountIs(words, 3))
        return -1;
    QStringList lines = LinesOf(words.at(1));
    lines.removeAll(TextOf(words.at(2)));
    WriteLines(words.at(1), lines);
    return 0;
}

int DoRemove(const Words& words)
{
    if (!WordCountIs(words, 2))
        return -1;
    HXApiRemove(gSelectedDevice, words.at(1).constData());
    return 0;
}

int DoSetAll(const Words& words)
{
    if (!WordCountIs(words, 3) || !SelectedDeviceFound())
        return -1;
    HXApiSetSetting(gSelectedDevice, words.at(1).constData(), words.at(2).constData(), 0);
    return 0;
}

int DoHelp(const Words& words)
{
    if (!WordCountIs(words, 2))
        return -1;
    QByteArray buffer(65536, '\0');
    int length = 65535;
    if (!HXApiGetSettingHelp(words.at(1).constData(), buffer.data(), &length)) {
        PrintLastError();
        return -1;
    }
    Out(Local(QString::fromLatin1(buffer.constData())));
    return 0;
}

int DoDisable(const Words& words)
{
    return SetDeviceInt(words, "enabled", 0);
}

int DoEnable(const Words& words)
{
    return SetDeviceInt(words, "enabled", 1);
}

int DoSoundOff(const Words& words)
{
    return SetDeviceInt(words, "sound", 0);
}

int DoSoundOn(const Words& words)
{
    return SetDeviceInt(words, "sound", 1);
}

int DoToggleSound(const Words& words)
{
    if (!WordCountIs(words, 1) || !SelectedDeviceFound())
        return -1;
    HXApiSetSettingFromInt(gSelectedDevice, "sound", IntSetting(gSelectedDevice, "sound", 0) ^ 1, 1);
    return 0;
}

int DoExport(const Words& words)
{
    if (!WordCountIs(words, 4))
        return -1;
    if (HXApiExportSettings(words.at(1).constData(), words.at(2).constData(), words.at(3).constData(), 1))
        return 0;
    PrintLastError();
    return -1;
}

int DoImport(const Words& words)
{
    if (!WordCountIs(words, 2))
        return -1;
    if (HXApiImportSettings(words.at(1).constData()))
        return 0;
    PrintLastError();
    return -1;
}

// Accepted for the files of older versions: only the file's presence is checked.
int DoImportToolbar(const Words& words)
{
    if (!WordCountIs(words, 2) || !SelectedDeviceFound())
        return -1;
    QFile file(QFile::decodeName(words.at(1)));
    if (!file.open(QIODevice::ReadOnly)) {
        ErrLine("Unable to open input file");
        return -1;
    }
    return 0;
}
