// Reading and writing the driver's settings for the selected device.

#include "utils/knownsettings.h"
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

// The driver reads "*" and "?" in a name as wildcards.
bool IsPattern(const QByteArray& name)
{
    return name.contains('*') || name.contains('?');
}

// A write of a name that no part of the suite reads, and that the driver holds in no scope, is
// said on standard error: a misspelt name would go unnoticed otherwise. The driver answers its
// help request for every name it holds.
void NoteIfUnread(const QByteArray& name)
{
    if (KnownSettings::IsRead(TextOf(name)))
        return;
    std::vector<QString> items = RequestItems(QStringLiteral("gethelp"));
    EVKArgs::MakeArg(items, QStringLiteral("name"), TextOf(name).toLower());
    if (!GenericRequest(items))
        ErrLine("Note: no part of VORN reads a setting named " + name + "; it is created");
}

int Written(bool ok)
{
    return ok ? kStatusSucceeded : FailedWithLastError();
}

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
int WriteLines(const QByteArray& name, const QStringList& lines)
{
    return Written(HXApiSetSetting(gSelectedDevice, TextOf(name), lines.join(kLineFeed), 1));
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
    return Written(HXApiSetSettingFromInt(gSelectedDevice, name, value, 1));
}
}

int DoGet(const Words& words)
{
    if (!WordCountIs(words, 2))
        return -1;
    std::vector<QString> items = DeviceRequestItems(QStringLiteral("vornutilsget"), gSelectedDevice);
    EVKArgs::MakeArg(items, QStringLiteral("name"), TextOf(words.at(1)));
    EVKParsedArgs reply;
    if (!GenericRequest(items, &reply))
        return FailedWithLastError();
    const std::vector<QString>& names = reply.NamedVector(QStringLiteral("name"));
    const std::vector<QString>& values = reply.NamedVector(QStringLiteral("value"));
    // A pattern may match nothing; a name that is not there is a failure.
    if (names.empty() && !IsPattern(words.at(1)))
        return Failed("Setting not found: " + words.at(1));
    for (size_t i = 0; i < names.size(); ++i)
        OutLine(Local(names[i]) + ": " + Local(i < values.size() ? values[i] : QString()));
    return kStatusAccepted;
}

int DoSet(const Words& words)
{
    if (!WordCountIs(words, 3))
        return -1;
    QByteArray value = words.at(2);
    if (words.at(1) == "monitor_number" && value.startsWith('(') && !MonitorNumberValue(value))
        return -1;
    NoteIfUnread(words.at(1));
    return Written(HXApiSetSetting(gSelectedDevice, words.at(1).constData(), value.constData(), 1));
}

int DoSetPlus(const Words& words)
{
    if (!WordCountIs(words, 3))
        return -1;
    NoteIfUnread(words.at(1));
    return WriteLines(words.at(1), LinesOf(words.at(1)) << TextOf(words.at(2)));
}

int DoSetMinus(const Words& words)
{
    if (!WordCountIs(words, 3))
        return -1;
    NoteIfUnread(words.at(1));
    QStringList lines = LinesOf(words.at(1));
    lines.removeAll(TextOf(words.at(2)));
    return WriteLines(words.at(1), lines);
}

int DoRemove(const Words& words)
{
    if (!WordCountIs(words, 2))
        return -1;
    return Written(HXApiRemove(gSelectedDevice, words.at(1).constData()));
}

int DoSetAll(const Words& words)
{
    if (!WordCountIs(words, 3) || !SelectedDeviceFound())
        return -1;
    NoteIfUnread(words.at(1));
    return Written(HXApiSetSetting(gSelectedDevice, words.at(1).constData(), words.at(2).constData(), 0));
}

int DoHelp(const Words& words)
{
    if (!WordCountIs(words, 2))
        return -1;
    QByteArray buffer(65536, '\0');
    int length = 65535;
    if (!HXApiGetSettingHelp(words.at(1).constData(), buffer.data(), &length))
        return FailedWithLastError();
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
    return Written(HXApiSetSettingFromInt(gSelectedDevice, "sound", IntSetting(gSelectedDevice, "sound", 0) ^ 1, 1));
}

int DoExport(const Words& words)
{
    if (!WordCountIs(words, 4))
        return -1;
    return Written(HXApiExportSettings(words.at(1).constData(), words.at(2).constData(), words.at(3).constData(), 1));
}

int DoImport(const Words& words)
{
    if (!WordCountIs(words, 2))
        return -1;
    return Written(HXApiImportSettings(words.at(1).constData()));
}

// Accepted for the files of older versions: only the file's presence is checked.
int DoImportToolbar(const Words& words)
{
    if (!WordCountIs(words, 2) || !SelectedDeviceFound())
        return -1;
    QFile file(QFile::decodeName(words.at(1)));
    if (!file.open(QIODevice::ReadOnly))
        return Failed("Unable to open input file");
    return 0;
}
