#include "vorn-tuio/tuiooptions.h"

#include "vorn-tuio/tuioprefs.h"

#include <QDebug>
#include <QStringList>

namespace vorntuio {

namespace {
// An option and the setting its value overrides.
struct OnOffOption
{
    const char* shortName;
    const char* longName;
    const char* key;
};

const OnOffOption kOnOffOptions[] = {
    {"-m", "--mouse-emulation", kTuioMouseEmulation},
    {"-c", "--hide-cursor", kTuioHideCursor},
    {"-r", "--use-vorn-rate", kTuioVornRate},
};

bool is(const QString& argument, const char* shortName, const char* longName)
{
    return argument == QLatin1String(shortName) || argument == QLatin1String(longName);
}

bool printUsage()
{
    qDebug().noquote() << usageText();
    return false;
}
}

QString usageText()
{
    return QStringLiteral(
        "Usage:  VORN TUIO [OPTIONS]\n"
        "Options:\n"
        " -b, --bind-address      Specify host / bind address of TUIO server\n"
        " -p, --port              Specify port of TUIO server\n"
        " -i, --no-icon           Runs application purely in the background with no menu\n"
        "                         bar / system tray icon.\n"
        " -I, --force-icon        Forces there to be a menu bar / system tray icon even if\n"
        "                         VORN TUIO is configured to hide it.\n"
        " -m, --mouse-emulation   Specify 1 or 0 to set whether mouse emulation will\n"
        "                         be enabled at startup.\n"
        " -n, --no-mouse-in-apps  Specify one or more process names.  Whenever a process\n"
        "                         matching one of the names is frontmost mouse emulation\n"
        "                         will be automatically disabled.\n"
        " -c, --hide-cursor       Specify 1 or 0 to set whether the mouse cursor will be\n"
        "                         be hidden during touches.\n"
        " -r, --use-vorn-rate\t Specify 1 or 0 to set whether TUIO packets will be sent\n"
        "                         out at the same rate as the VORN data rate.\n"
        " -h, --help              Displays this message\n");
}

bool parseOnOff(const QString& text, bool* value)
{
    if (text.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0) {
        *value = true;
        return true;
    }
    if (text.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0) {
        *value = false;
        return true;
    }
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    if (!isNumber || (number != 0 && number != 1))
        return false;
    *value = number == 1;
    return true;
}

bool parseOptions(int argc, const char* const* argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        const bool hasValue = i + 1 < arguments.size();
        if (!argument.startsWith(QLatin1Char('-')) || is(argument, "-h", "--help"))
            return printUsage();
        if (argument.size() >= 5 && argument.startsWith(QLatin1String("-psn")))
            continue; // the process serial number a launcher may pass
        if (argument == QLatin1String("-NSDocumentRevisionsDebugMode")) {
            if (!hasValue)
                return printUsage();
            ++i;
            continue;
        }
        if (is(argument, "-i", "--no-icon") || is(argument, "-I", "--force-icon")) {
            setPrefOverride(kTuioShowIcon, argument == QLatin1String("-I") || argument == QLatin1String("--force-icon"));
            continue;
        }
        if (is(argument, "-b", "--bind-address") || is(argument, "-p", "--port")) {
            if (!hasValue)
                return printUsage();
            const QString& value = arguments.at(++i);
            if (is(argument, "-b", "--bind-address"))
                setPrefOverride(kTuioHost, value);
            else
                setPrefOverride(kTuioPort, value.toInt()); // not a number: 0
            continue;
        }
        if (is(argument, "-n", "--no-mouse-in-apps")) {
            if (!hasValue)
                return printUsage();
            QStringList names;
            while (i + 1 < arguments.size() && !arguments.at(i + 1).startsWith(QLatin1Char('-')))
                names << arguments.at(++i);
            setPrefOverride(kTuioNoMouseApps, names);
            continue;
        }
        const OnOffOption* onOff = nullptr;
        for (const OnOffOption& option : kOnOffOptions) {
            if (is(argument, option.shortName, option.longName))
                onOff = &option;
        }
        bool value = false;
        if (!onOff || !hasValue || !parseOnOff(arguments.at(++i), &value))
            return printUsage();
        setPrefOverride(onOff->key, value);
    }
    return true;
}

} // namespace vorntuio
