#include "utils/utilsparser.h"

#include "utils/utilscommands.h"
#include "utils/utilsoutput.h"

#include "vornapi.h"
#include "vornapiinternal.h"

namespace {
using Handler = int (*)(const Words&);

// A row of the command table. With minWords 0 the handler tests the count itself; with rest it
// receives the words after the command word only.
struct Command
{
    const char* word;
    int minWords;
    int maxWords;
    Handler handler;
    bool rest;
};

constexpr int kAny = 1 << 16;

// A misspelt command must not pass for a command done.
int UnknownCommand(const QByteArray& word)
{
    return UtilsCommandWords().refuse(QStringLiteral("unknown command \"%1\"").arg(QString::fromLocal8Bit(word)));
}

int Nothing(const Words&)
{
    return 0;
}

int FullHelp(const Words& words)
{
    gFullHelp = true;
    return Parser(words.mid(1));
}

int UsbAttach(const Words&)
{
    IHXApiUSBAttach(true);
    return 0;
}

int UsbDetach(const Words&)
{
    IHXApiUSBAttach(false);
    return 0;
}

int Wait4Install(const Words&)
{
    HXApiWait4Install();
    return 0;
}

int Uninstall(const Words&)
{
    HXApiUninstall();
    return 0;
}

// In table order: the first matching word wins.
const Command kCommands[] = {
    {"devices", 1, 1, DoDevices, false},
    {"supported", 1, 1, DoSupported, false},
    {"connections", 1, 1, DoConnections, false},
    {"bootlog", 0, 0, DoBootLog, false},
    {"pnpinfo", 1, 1, DoPnpInfo, false},
    {"adddevice", 2, 3, DoAddDevice, false},
    {"deldevice", 2, 2, DoDelDevice, false},
    {"device", 0, 0, DoDevice, false},
    {"fullhelp", 1, kAny, FullHelp, false},
    {"segment", 0, 0, DoSegment, false},
    {"nodevice", 1, kAny, DoNoDevice, false},
    {"connected", 0, 0, DoConnected, false},
    {"global", 1, kAny, DoGlobal, false},
    {"disable", 0, 0, DoDisable, false},
    {"enable", 0, 0, DoEnable, false},
    {"dump4hxa", 1, 2, Nothing, false},
    {"importtoolbar", 0, 0, DoImportToolbar, false},
    {"pointeroff", 1, 1, Nothing, false},
    {"monitors", 0, 0, DoMonitors, false},
    {"calibreport", 0, 0, DoCalibReport, false},
    {"pointeron", 1, 1, Nothing, false},
    {"reload", 1, 1, Nothing, false},
    {"usbattach", 1, kAny, UsbAttach, false},
    {"usbdetach", 1, kAny, UsbDetach, false},
    {"reinit", 1, 1, Nothing, false},
    {"playbackraw", 0, 0, DoPlaybackRaw, false},
    {"recordraw", 0, 0, DoRecordRaw, false},
    {"record", 0, 0, DoRecord, false},
    {"playback", 0, 0, DoPlayback, false},
    {"calibrate", 0, 0, DoCalibrate, false},
    {"set", 0, 0, DoSet, false},
    {"set+", 0, 0, DoSetPlus, false},
    {"set-", 0, 0, DoSetMinus, false},
    {"remove", 0, 0, DoRemove, false},
    {"setall", 0, 0, DoSetAll, false},
    {"selftest", 0, 0, DoSelfTest, false},
    {"readeepromcal", 0, 0, DoReadEEPROMCal, false},
    {"get", 0, 0, DoGet, false},
    {"hidsetfeature", 0, 0, DoHIDSetFeature, false},
    {"notify", 0, 0, DoNotify, false},
    {"hidgetfeature", 0, 0, DoHIDGetFeature, false},
    {"weida_version", 0, 0, DoWeidaVersion, false},
    {"wait4install", 1, kAny, Wait4Install, false},
    {"macro", 2, 2, Nothing, false},
    {"soundoff", 0, 0, DoSoundOff, false},
    {"soundon", 0, 0, DoSoundOn, false},
    {"togglesound", 0, 0, DoToggleSound, false},
    {"toolbaroff", 2, 2, Nothing, false},
    {"toolbaron", 2, 2, Nothing, false},
    {"unload", 0, 0, DoUnload, false},
    {"usbdevices", 0, 0, DoUSBDevices, false},
    {"testing", 1, kAny, Nothing, false},
    {"digitizer_events", 0, 0, DoTouches, false},
    {"de", 0, 0, DoTouches, false},
    {"events", 0, 0, DoEvents, false},
    {"ev", 0, 0, DoEvents, false},
    {"version", 0, 0, DoVersion, false},
    {"filedebug", 0, 0, DoFileDebug, false},
    {"rr", 0, 0, DoRecordRaw, false},
    {"enum", 1, kAny, Nothing, false},
    {"diag", 0, 0, DoDiag, false},
    {"diagnostics", 0, 0, DoDiag, false},
    {"help", 0, 0, DoHelp, false},
    {"uninstall", 1, kAny, Uninstall, false},
    {"export", 0, 0, DoExport, false},
    {"import", 0, 0, DoImport, false},
    {"trsget", 0, 0, DoTRS, false},
    {"trsset", 0, 0, DoTRS, false},
    {"trsisp", 0, 0, DoTRS, false},
    {"trsselftest", 0, 0, DoTRS, false},
    {"trsrecalibrate", 0, 0, DoTRS, false},
    {"trsrestart", 0, 0, DoTRS, false},
    {"trs_mxt_fw_update", 0, 0, DoTRS, false},
    {"trsdebug", 0, 0, DoTRS, false},
    {"trs_create_gld_refs", 0, 0, DoTRS, false},
    {"writeeeprom", 0, 0, DoWriteEEPROM, true},
    {"readeeprom", 0, 0, DoReadEEPROM, true},
    {"testeeprom", 0, 0, DoTestEEPROM, true},
    {"toolbar_events", 0, 0, DoTestToolbarCallback, true},
    {"te", 0, 0, DoTestToolbarCallback, true},
    {"tpkset", 0, 0, DoTPK, false},
    {"weidaset", 0, 0, DoTPK, false},
};
}

int Parser(const Words& words)
{
    if (words.isEmpty())
        return Usage();
    for (const Command& command : kCommands) {
        if (words.first() != command.word)
            continue;
        if (command.minWords > 0 && (words.size() < command.minWords || words.size() > command.maxWords))
            return Usage();
        return command.handler(command.rest ? words.mid(1) : words);
    }
    return UnknownCommand(words.first());
}

std::optional<int> AnswerWithoutDriver(const Words& words)
{
    if (words.isEmpty())
        return std::nullopt;
    if (CommandWords::isHelp(QString::fromLocal8Bit(words.first())))
        return UtilsCommandWords().help();
    for (const Command& command : kCommands) {
        if (words.first() == command.word)
            return std::nullopt;
    }
    return UnknownCommand(words.first());
}

bool SpecialMonitorCommand(const Words& words)
{
    bool monitorNumber = false;
    bool parenthesis = false;
    for (const QByteArray& word : words) {
        monitorNumber = monitorNumber || word == "monitor_number";
        parenthesis = parenthesis || word.startsWith('(');
    }
    return monitorNumber && parenthesis;
}

bool NeedsScreens(const Words& words)
{
    for (const QByteArray& word : words) {
        if (word == "monitors" || word == "diag" || word == "diagnostics")
            return true;
    }
    return SpecialMonitorCommand(words);
}
