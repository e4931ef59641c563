/*
 * Carries one run from its argument words to an exit status. Run answers help and unknown words
 * first, then opens the library; RunConnected goes through connection, registration and the look
 * for a connected device before RunJobs starts a dialog. Dialogs report failure through the global
 * exitCode, which RunJobs clears at its start and returns at its end, while the early ends return
 * their code directly. SayWhy turns a code other than kExitDone into a line on standard error.
 */
#include "calibrate/calibraterun.h"

#include "calibrate/callback.h"
#include "calibrate/calibdlg.h"
#include "calibrate/calibratedevices.h"
#include "calibrate/calibratesettings.h"
#include "calibrate/calibratetoolbar.h"
#include "calibrate/exitcode.h"
#include "calibrate/identifydlg.h"

#include "appkit/utilsbase/driverconnection.h"
#include "appkit/utilsbase/utilsdevices.h"

#include "platform/commandwords.h"

#include "vornapi.h"
#include "vornapiinternal.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

namespace calibrate {

namespace {
// Serves as the registration name at the driver, the title of the usage text and the prefix of
// messages on standard error.
const char kProgram[] = "VORN Calibrate";

// The exit statuses listed here repeat enum ExitCode in exitcode.h and have to change together
// with it.
const char kUsage[] =
    "Usage: VORN Calibrate [identify | device=<n> [toolbar=<m>]]\n"
    "Without a word, identifies which touch device lies on which monitor, then calibrates the\n"
    "devices that need it (the driver's configure.invokes_calibrate: auto, always or never).\n"
    "  identify                identification only\n"
    "  device=<n>              calibrates device <n> with touch targets\n"
    "  device=<n> toolbar=<m>  measures toolbar <m> of device <n>\n"
    "Words are compared without their letter case; a later device= or toolbar= replaces an earlier one.\n"
    "  -h, --help              this text\n"
    "Exit status: 0 done; 2 no touch or confirmation in time; 3 Escape; 4 a word not listed here;\n"
    "5 no driver; 6 no such device; 7 no device connected, or the device given is not; 8 another\n"
    "VORN Calibrate runs.\n";

// What configure.invokes_calibrate asks of a run without words: false to leave calibration out.
bool ImplicitCalibrationWanted()
{
    // A missing setting reads as empty and, like any text other than "never" and "always", acts as
    // auto: calibration goes ahead and theForceCalibration keeps what Identify decided.
    const QString choice = Setting(0, QStringLiteral("configure.invokes_calibrate"));
    if (choice == QLatin1String("never"))
        return false;
    // Has to come after IdentifyDlg::Identify, which assigns theForceCalibration itself and would
    // overwrite the value set here.
    if (choice == QLatin1String("always"))
        IdentifyDlg::theForceCalibration = true;
    return true;
}
}

// Writes into arguments as it goes, so the words before an unknown one have already taken effect
// when it returns false.
bool ParseArguments(const QStringList& words, Arguments& arguments, QString* unknownWord)
{
    for (const QString& word : words) {
        const QString lower = word.toLower();
        if (lower == QLatin1String("identify")) {
            arguments.identify = true;
        } else if (lower.startsWith(QLatin1String("device="))) {
            // The number starts after the 7 characters of "device=". The cast keeps the low 8
            // bits: "device=258" gives 2.
            arguments.device = static_cast<unsigned char>(word.mid(7).toInt());
        } else if (lower.startsWith(QLatin1String("toolbar="))) {
            arguments.toolbar = word.mid(8).toInt();
        } else {
            // Hands back the word as typed, not its lower-cased copy, so that the message shows
            // what the user wrote.
            if (unknownWord)
                *unknownWord = word;
            return false;
        }
    }
    // Folds every negative number into the one value for "none given": "toolbar=-5" leaves -1.
    if (arguments.toolbar < 0)
        arguments.toolbar = -1;
    return true;
}

// A toolbar number takes precedence over the other jobs. Without one, identification runs when no
// device is given, and target calibration follows unless the word identify was there.
int RunJobs(const Arguments& arguments)
{
    exitCode = kExitDone;
    bool identificationRan = false;
    {
        // Must exist before any dialog is constructed, since the dialogs find it through
        // Callback::theInstance. The block ends its life, and with it the event registration,
        // before the mouse-port interface is switched back on.
        Callback callback;
        if (arguments.toolbar >= 0) {
            CalibrateToolbar::Calibrate(arguments.device, arguments.toolbar);
        } else {
            if (arguments.device == 0) {
                IdentifyDlg::Identify(arguments.identify);
                identificationRan = true;
            }
            bool calibrate = !arguments.identify;
            // The setting is asked only when no device was named; naming one is an explicit wish
            // that "never" does not override.
            if (calibrate && arguments.device == 0)
                calibrate = ImplicitCalibrationWanted();
            // An Escape during identification leaves exitCode at 3, and calibration is then not
            // started.
            if (calibrate && exitCode == kExitDone)
                CalibDlg::Calibrate(arguments.device);
        }
    }
    // Undoes the switch made in RunConnected, whatever the outcome of the jobs.
    HXApiMousePortInterfaceEnable(0, 1);
    if (identificationRan) {
        // Goes over all the driver's handles, not just the connected ones that Identify stamps.
        for (unsigned char device : DeviceHandles())
            SetIntSetting(device, QStringLiteral("identified"), 1);
    }
    return exitCode;
}

// The steps between opening the library and closing it. The early ends after the connection (7,
// 8) leave the registration and this client's mouse-port switch to the driver, which drops
// them with the connection.
int RunConnected(const QStringList& words)
{
    // The connection comes first because registration and the device list both need the driver.
    if (!WaitForDriverConnection())
        return kExitNoDriver;
    if (!HXApiRegisterProgram(kProgram, 1, 1, 0))
        return kExitAlreadyRunning;
    if (ConnectedDevices().isEmpty()) {
        IHXApiNotify(QCoreApplication::translate("calibrate", "No devices connected"));
        return kExitNotConnected;
    }
    HXApiMousePortInterfaceEnable(0, 0);
    Arguments arguments;
    // The result can be ignored: Run has already ended for words that do not parse.
    ParseArguments(words, arguments);
    return RunJobs(arguments);
}


namespace {
// A run that ends early says why on standard error: the exit code alone tells a user nothing.
void SayWhy(int code, const QStringList& words)
{
    Arguments arguments;
    ParseArguments(words, arguments);
    // The words are parsed again only to get the device number that some reasons mention.
    QString reason = ExitReason(code, arguments.device);
    if (reason.isEmpty())
        return;
    if (code == kExitNoDriver) {
        // The library names where it looked for the driver, and why in vain.
        char where[1024] = {};
        HXApiGetLastError(where, sizeof where);
        // The buffer starts zeroed, so if the library puts no text there the general reason stays.
        if (where[0])
            reason = QString::fromUtf8(where);
    }
    std::fprintf(stderr, "%s: %s\n", kProgram, qPrintable(reason));
}
}

// Parses into a scratch Arguments just to check the words; the values are read again in
// RunConnected.
std::optional<int> AnswerCommandLine(const QStringList& words)
{
    const CommandWords usage(QString::fromLatin1(kProgram), QString::fromLatin1(kUsage), kExitUnknownWord);
    Arguments arguments;
    QString unknownWord;
    // Asked before parsing, because ParseArguments knows neither -h nor --help and would refuse
    // them.
    if (CommandWords::asksForHelp(words))
        return usage.help();
    if (!ParseArguments(words, arguments, &unknownWord))
        return usage.refuse(QStringLiteral("unknown word \"%1\"").arg(unknownWord));
    return std::nullopt;
}

int Run(const QStringList& words)
{
    // Tests whether there is an answer, not its value: help answers 0 and still ends the run here,
    // before the library is opened.
    if (const std::optional<int> answer = AnswerCommandLine(words))
        return *answer;
    HXApiOpen();
    const int code = RunConnected(words);
    // Comes before HXApiClose because SayWhy may ask the library for its last error.
    if (code != kExitDone)
        SayWhy(code, words);
    // Also after the early ends: a process must not end with the library's threads running.
    HXApiClose();
    return code;
}

} // namespace calibrate
