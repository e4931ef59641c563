#include "vorn/eepromcalibrationread.h"

#include "evk/evkcommon/evklog.h"
#include "platform/commandrunner.h"

#include <QCoreApplication>

int EepromCalibrationRead::theTimeoutMs = 120000;
std::set<EepromCalibrationRead*> EepromCalibrationRead::theRunning;

EepromCalibrationRead::EepromCalibrationRead(const QString& program, const QStringList& arguments)
    : theProgram(program)
    , theArguments(arguments)
{
    connect(this, &QThread::finished, this, &EepromCalibrationRead::OnEepromReadComplete);
}

void EepromCalibrationRead::Start(const QString& program, const QStringList& arguments)
{
    static const bool waitsAtQuit = [] {
        if (QCoreApplication* application = QCoreApplication::instance())
            QObject::connect(application, &QCoreApplication::aboutToQuit, &EepromCalibrationRead::WaitForAll);
        return true;
    }();
    Q_UNUSED(waitsAtQuit);
    auto* read = new EepromCalibrationRead(program, arguments);
    theRunning.insert(read);
    read->start();
}

void EepromCalibrationRead::WaitForAll()
{
    for (EepromCalibrationRead* read : theRunning)
        read->wait();
}

void EepromCalibrationRead::run()
{
    const CommandResult result = CommandRunner::instance().run(theProgram, theArguments, theTimeoutMs);
    theStarted = result.outcome != CommandResult::NotStarted;
    theExitCode = result.outcome == CommandResult::Finished ? result.exitCode : -1;
    theOutput = result.standardOutput;
    theErrors = result.standardError;
}

void EepromCalibrationRead::OnEepromReadComplete()
{
    theRunning.erase(this);
    if (!theStarted) {
        EVKLog(EVKLog::Err) << "Connection::DoEEEPROMCalibration() " << theProgram
                            << " could not be started; the device keeps its calibration settings";
    } else {
        EVKLog(EVKLog::Dbg) << "stdout " << QString::fromLocal8Bit(theOutput);
        EVKLog(EVKLog::Dbg) << "stderr " << QString::fromLocal8Bit(theErrors);
        EVKLog(EVKLog::Trc) << "Connection::DoEEEPROMCalibration() exit code=" << theExitCode;
    }
    deleteLater();
}
