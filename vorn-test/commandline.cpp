#include "vorn-test/commandline.h"

#include "platform/commandwords.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace vorntest {

namespace {

QString translated(const char* text)
{
    return QCoreApplication::translate("CommandLine", text);
}

// Refusals go to standard error in the local 8-bit encoding.
void refuse(const char* text)
{
    std::fputs((translated(text).toLocal8Bit() + '\n').constData(), stderr);
    std::fflush(stderr);
}

} // namespace

bool parseCommandLineArguments(CommandLineArguments& arguments, const QStringList& commandLine)
{
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption vorn({QStringLiteral("u"), QStringLiteral("vorn")},
                                  translated("Render events from VORN interface (default)"));
    const QCommandLineOption tuio({QStringLiteral("t"), QStringLiteral("tuio")}, translated("Render events from TUIO interface"));
    const QCommandLineOption mouse({QStringLiteral("m"), QStringLiteral("mouse")}, translated("Render mouse events"));
    const QCommandLineOption device({QStringLiteral("d"), QStringLiteral("device")},
                                    translated("Tests the specified device in full screen mode"), QStringLiteral("handle"));
    parser.addOptions({vorn, tuio, mouse, device});
    parser.process(commandLine);

    // The parser takes any word that is no option as a positional argument; the tool takes none.
    if (!parser.positionalArguments().isEmpty()) {
        CommandWords(QStringLiteral("VORN Test"), parser.helpText(), 1)
            .refuse(QStringLiteral("unknown word \"%1\"").arg(parser.positionalArguments().first()));
        return false;
    }

    if (parser.isSet(vorn) && parser.isSet(tuio)) {
        refuse("VORN and TUIO events cannot be rendered at the same time");
        return false;
    }
    int handle = 0;
    if (parser.isSet(device)) {
        bool ok = false;
        handle = parser.value(device).toInt(&ok, 10);
        if (!ok) {
            refuse("Invalid device handle");
            return false;
        }
    }
    arguments.deviceHandle = handle;
    arguments.driverEvents = parser.isSet(vorn) || !parser.isSet(tuio);
    arguments.tuioEvents = parser.isSet(tuio);
    arguments.mouseEvents = parser.isSet(mouse);
    return true;
}

bool parseCommandLineArguments(CommandLineArguments& arguments)
{
    return parseCommandLineArguments(arguments, QCoreApplication::arguments());
}

} // namespace vorntest
