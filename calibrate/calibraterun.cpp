#include "calibrate/calibraterun.h"

#include "calibrate/callback.h"
#include "calibrate/calibdlg.h"
#include "calibrate/calibratedevices.h"
#include "calibrate/calibratesettings.h"
#include "calibrate/calibratetoolbar.h"
#include "calibrate/exitcode.h"
#include "calibrate/identifydlg.h"

#include "utils/driverconnection.h"
#include "utils/utilsdevices.h"

#include "vornapi.h"
#include "vornapiinternal.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

namespace calibrate {

namespace {
const char kProgram[] = "VORN Calibrate";

// What configure.invokes_calibrate asks of a run without words: false to leave calibration out.
bool ImplicitCalibrationWanted()
{
    const QString choice = Setting(0, QStringLiteral("configure.invokes_calibrate"));
    if (choice == QLatin1String("never"))
        return false;
    if (choice == QLatin1String("always"))
        IdentifyDlg::theForceCalibration = true;
    return true;
}
}

bool ParseArguments(const QStringList& words, Arguments& arguments, QString* unknownWord)
{
    for (const QString& word : words) {
        const QString lower = word.toLower();
        if (lower == QLatin1String("identify")) {
            arguments.identify = true;
        } else if (lower.startsWith(QLatin1String("device="))) {
            arguments.device = static_cast<unsigned char>(word.mid(7).toInt());
        } else if (lower.startsWith(QLatin1String("toolbar="))) {
            arguments.toolbar = word.mid(8).toInt();
        } else {
            if (unknownWord)
                *unknownWord = word;
            return false;
        }
    }
    if (arguments.toolbar < 0)
        arguments.toolbar = -1;
    return true;
}

int RunJobs(const Arguments& arguments)
{
    exitCode = kExitDone;
    bool identificationRan = false;
    {
        Callback callback;
        if (arguments.toolbar >= 0) {
            CalibrateToolbar::Calibrate(arguments.device, arguments.toolbar);
        } else {
            if (arguments.device == 0) {
                IdentifyDlg::Identify(arguments.identify);
                identificationRan = true;
            }
            bool calibrate = !arguments.identify;
            if (calibrate && arguments.device == 0)
                calibrate = ImplicitCalibrationWanted();
            if (calibrate && exitCode == kExitDone)
                CalibDlg::Calibrate(arguments.device);
        }
    }
    HXApiMousePortInterfaceEnable(0, 1);
    if (identificationRan) {
        for (unsigned char device : DeviceHandles())
            SetIntSetting(device, QStringLiteral("identified"), 1);
    }
    return exitCode;
}

// The steps between opening the library and closing it. The early ends after the connection (4,
// 7, 8) leave the registration and this client's mouse-port switch to the driver, which drops
// them with the connection.
int RunConnected(const QStringList& words)
{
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
    if (!ParseArguments(words, arguments))
        return kExitUnknownWord;
    return RunJobs(arguments);
}


namespace {
// A run that ends early says why on standard error: the exit code alone tells a user nothing.
void SayWhy(int code, const QStringList& words)
{
    Arguments arguments;
    QString unknownWord;
    ParseArguments(words, arguments, &unknownWord);
    QString reason = ExitReason(code, unknownWord, arguments.device);
    if (reason.isEmpty())
        return;
    if (code == kExitNoDriver) {
        // The library names where it looked for the driver, and why in vain.
        char where[1024] = {};
        HXApiGetLastError(where, sizeof where);
        if (where[0])
            reason = QString::fromUtf8(where);
    }
    std::fprintf(stderr, "%s: %s\n", kProgram, qPrintable(reason));
}
}

int Run(const QStringList& words)
{
    HXApiOpen();
    const int code = RunConnected(words);
    if (code != kExitDone)
        SayWhy(code, words);
    // Also after the early ends: a process must not end with the library's threads running.
    HXApiClose();
    return code;
}

} // namespace calibrate
