// "diag": the diagnostics bundle run with the user at the screens, a driver diagnostics request
// that writes the device's HID report file, and the offline analysis of such a file.

#include "utils/utilsdiag.h"

#include "appkit/diagnostics/diagnosticsbundle.h"
#include "utils/utilscommands.h"
#include "utils/utilsoutput.h"
#include "utils/utilsrequest.h"
#include "utils/utilswait.h"

#include "evk/evkcommon/evkargs.h"
#include "vorn/hid/hidparser2.h"
#include "vornapiinternal.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

int DiagTimings::analyseMs = 10000;
int DiagTimings::promptMs = 2000;

namespace {

void Flush()
{
    std::fflush(stdout);
}

// A prompt, its pause and the user's enter; false on Ctrl+C.
bool AskToDraw(const QByteArray& request)
{
    OutLine(request);
    if (!SleepUnlessInterrupted(DiagTimings::promptMs))
        return false;
    OutLine("Press enter when done");
    return WaitForEnter();
}

bool UserSession()
{
    Out("Analyzing...");
    Flush();
    if (!SleepUnlessInterrupted(DiagTimings::analyseMs))
        return false;
    OutLine();
    return AskToDraw("Please draw a circle and a cross on each touch screen")
           && AskToDraw("Please draw a short line with 2 fingers on each touch screen");
}

// The driver names vendor and product; they become part of a file name.
bool IsUsbIdText(const QString& text)
{
    static const QRegularExpression hexDigits(QStringLiteral("^[0-9A-Fa-f]{1,4}$"));
    return hexDigits.match(text).hasMatch();
}

int DriverDiagnostics(const Words& words)
{
    std::vector<QString> items = DeviceRequestItems(QStringLiteral("diagnostics"), gSelectedDevice);
    EVKArgs::MakeArg(items, QStringLiteral("test"), TextOf(words.at(1)));
    if (words.size() == 3)
        EVKArgs::MakeArg(items, QStringLiteral("arg"), TextOf(words.at(2)));
    EVKParsedArgs reply;
    if (!GenericRequest(items, &reply))
        return FailedWithLastError();
    const QString vid = reply.NamedScalar(QStringLiteral("vid"), true);
    const QString pid = reply.NamedScalar(QStringLiteral("pid"), true);
    if (!IsUsbIdText(vid) || !IsUsbIdText(pid)) {
        return Failed(Local(QStringLiteral("No HID report file written: the driver gave the USB identity \"%1\" \"%2\", "
                                           "not one to four hexadecimal digits each")
                                .arg(vid, pid)));
    }
    const QString path = VORNConcatNativePath(VornDiagnostics::DesktopFolder(),
                                              QStringLiteral("vorn_%1_%2.hid").arg(vid, pid));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return Failed("Unable to open " + Local(path) + ": " + Local(file.errorString()));
    for (const QString& line : reply.NamedVector(QStringLiteral("report")))
        file.write(Local(line) + '\n');
    if (!file.flush())
        return Failed("Unable to write " + Local(path) + ": " + Local(file.errorString()));
    file.close();
    OutLine("Wrote to " + Local(path));
    return kStatusAccepted;
}

// The interface number after "** Interface "; 0 when none can be read.
int InterfaceOf(const QString& line)
{
    const QString marker = QStringLiteral("** Interface ");
    const int at = line.indexOf(marker);
    if (at < 0)
        return 0;
    static const QRegularExpression number(QStringLiteral("^\\d+"));
    return number.match(line.mid(at + marker.size())).captured().toInt();
}

void PrintReport(int interfaceNumber, const QString& text)
{
    Out(Local(HIDParser2(interfaceNumber, text).Print()));
}

int AnalyseHidFile(const QByteArray& path)
{
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return Failed("Unable to open input file");
    QByteArray content = file.readAll();
    content.truncate(int(qstrnlen(content.constData(), uint(content.size()))));
    int interfaceNumber = 1;
    QString collected;
    for (const QString& line : QString::fromLocal8Bit(content).split(QLatin1Char('\n'))) {
        if (!line.contains(QLatin1String("** Interface"))) {
            collected += line + QLatin1Char('\n');
            continue;
        }
        if (!collected.isEmpty())
            PrintReport(interfaceNumber, collected);
        OutLine(Local(line));
        OutLine();
        collected.clear();
        interfaceNumber = InterfaceOf(line);
    }
    PrintReport(interfaceNumber, collected);
    return 0;
}
}

int DoDiagnostics()
{
    QTemporaryDir folder;
    const int result = VornDiagnostics::RunDiagnostics(folder);
    if (!UserSession()) {
        // The driver must not go on writing into a folder that goes with this command.
        VornDiagnostics::EndDriverLogging(folder);
        OutLine();
        ErrLine("Interrupted: no diagnostics archive written");
        return -1;
    }
    QString failure;
    if (!VornDiagnostics::RunDiagnosticsEpilog(folder, &failure)) {
        OutLine("Failed: " + Local(failure));
        return kStatusFailed;
    }
    OutLine("A file vorn_diagnostics.zip has been created on your desktop. ");
    return result;
}

int DoDiag(const Words& words)
{
    if (words.size() == 1)
        return DoDiagnostics();
    if (words.size() == 3 && (words.at(1) == "analysehid" || words.at(1) == "analyzehid" || words.at(1) == "ah"))
        return AnalyseHidFile(words.at(2));
    if (words.size() == 2 || words.size() == 3)
        return DriverDiagnostics(words);
    return Usage();
}
