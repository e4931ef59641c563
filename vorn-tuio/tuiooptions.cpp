/*
 * Walks the arguments once, left to right, and turns each option it knows into a setPrefOverride
 * call, whose value getPref then prefers to the stored setting. The loop index is the position on
 * the command line: a branch that takes a value moves it past that value, so the next turn starts
 * at an option again. Switches that take on or off share a table. The first error ends the walk
 * with a status, and overrides made before it stay set.
 */
#include "vorn-tuio/tuiooptions.h"

#include "vorn-tuio/tuioprefs.h"

#include "platform/commandwords.h"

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

// A new on/off option needs a row here and a line in usageText. The keys are pointers set from
// string literals in another source file; that happens before any dynamic initialisation, so
// copying them here does not depend on the order of the files.
const OnOffOption kOnOffOptions[] = {
    {"-m", "--mouse-emulation", kTuioMouseEmulation},
    {"-c", "--hide-cursor", kTuioHideCursor},
    {"-r", "--use-vorn-rate", kTuioVornRate},
};

// Compares the whole argument, letter case included: -i and -I are opposites, and "--port=3333"
// matches nothing.
bool is(const QString& argument, const char* shortName, const char* longName)
{
    return argument == QLatin1String(shortName) || argument == QLatin1String(longName);
}

int refuse(const QString& reason)
{
    return CommandWords(QStringLiteral("VORN TUIO"), usageText()).refuse(reason);
}

int unknownOption(const QString& argument)
{
    return refuse(QStringLiteral("unknown option \"%1\"").arg(argument));
}

int missingValue(const QString& option)
{
    return refuse(QStringLiteral("\"%1\" needs a value").arg(option));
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
    // A number other than 0 or 1, such as 2, fails as a wrong word does, and *value keeps what the
    // caller put there.
    if (!isNumber || (number != 0 && number != 1))
        return false;
    *value = number == 1;
    return true;
}

std::optional<int> parseOptions(int argc, const char* const* argv)
{
    const QStringList arguments = CommandWords::of(argc, argv);
    // Comes before the loop so that "-m 1 -h" prints the help without setting an override.
    if (CommandWords::asksForHelp(arguments))
        return CommandWords(QStringLiteral("VORN TUIO"), usageText()).help();

    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        const bool hasValue = i + 1 < arguments.size();
        // Values are consumed with their option, so a bare word met here belongs to none: in "-m 1
        // 2" the 2 is refused.
        if (!argument.startsWith(QLatin1Char('-')))
            return refuse(QStringLiteral("\"%1\" is not an option").arg(argument));
        // Needs at least one character after -psn; the bare word goes on and ends as an unknown
        // option.
        if (argument.size() >= 5 && argument.startsWith(QLatin1String("-psn")))
            continue; // the process serial number a launcher may pass
        if (argument == QLatin1String("-NSDocumentRevisionsDebugMode")) {
            if (!hasValue)
                return missingValue(argument);
            ++i;
            continue;
        }
        if (is(argument, "-i", "--no-icon") || is(argument, "-I", "--force-icon")) {
            setPrefOverride(kTuioShowIcon, argument == QLatin1String("-I") || argument == QLatin1String("--force-icon"));
            continue;
        }
        if (is(argument, "-b", "--bind-address") || is(argument, "-p", "--port")) {
            if (!hasValue)
                return missingValue(argument);
            const QString& value = arguments.at(++i);
            if (is(argument, "-b", "--bind-address"))
                setPrefOverride(kTuioHost, value);
            else
                setPrefOverride(kTuioPort, value.toInt()); // not a number: 0
            continue;
        }
        if (is(argument, "-n", "--no-mouse-in-apps")) {
            if (!hasValue)
                return missingValue(argument);
            QStringList names;
            // Stops before the next option: "-n A B -c 1" stores A and B and leaves -c to the next
            // turn. With "-n -c 1" the list is empty, and that empty list overrides the stored
            // one.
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
        // Tested before the value, so an unknown option at the end of the line is reported as
        // unknown rather than as lacking a value.
        if (!onOff)
            return unknownOption(argument);
        if (!hasValue)
            return missingValue(argument);
        bool value = false;
        if (!parseOnOff(arguments.at(++i), &value))
            return refuse(QStringLiteral("\"%1\" takes on, off, 1 or 0, not \"%2\"").arg(argument, arguments.at(i)));
        setPrefOverride(onOff->key, value);
    }
    return std::nullopt;
}

} // namespace vorntuio
