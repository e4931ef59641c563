// A client program of the library for the tests that need a process of its own: one running as
// another user, or one whose driver is a stand-in. It links libvornapi only, opens it, says
// "ready" once connected and then runs one step a line from standard input (fields separated
// by tabs):
//   dump <path> | load <path>           HXApiDumpSettings / HXApiLoadSettings
//   recordraw | recordrawend            DoRecordRaw / DoRecordRawEnd into its own folder
//   filedebug <level>                   DoFileDebug into its own folder
//   dumphid <handle>                    DoDumpHID into its own folder
// Each step answers "done <result> <last error> <report line> ...", percent-encoded. The first
// line of output is "folder <path>": a temporary folder of its own, removed when it ends.

#include "fieldlines.h"
#include "vornapiinternal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <iostream>
#include <string>

namespace {
void Say(const QStringList& fields)
{
    fieldlines::printPlain(fields);
}

QString LastError()
{
    char buffer[1024];
    HXApiGetLastError(buffer, sizeof buffer);
    return QString::fromLatin1(buffer);
}

void Run(const QStringList& fields, QTemporaryDir& folder)
{
    const QString step = fields.value(0);
    const QString argument = fields.value(1);
    QStringList report;
    int result = 1;
    if (step == QLatin1String("dump"))
        result = HXApiDumpSettings(argument);
    else if (step == QLatin1String("load"))
        result = HXApiLoadSettings(argument);
    else if (step == QLatin1String("recordraw"))
        DoRecordRaw(report, folder);
    else if (step == QLatin1String("recordrawend"))
        DoRecordRawEnd();
    else if (step == QLatin1String("filedebug"))
        DoFileDebug(report, argument, folder);
    else if (step == QLatin1String("dumphid"))
        DoDumpHID(report, argument.toInt(), folder);
    else
        result = -1;
    Say(QStringList{QStringLiteral("done"), QString::number(result), LastError()} + report);
}
}

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    Say({QStringLiteral("folder"), folder.path()});
    HXApiOpen();
    QElapsedTimer timer;
    timer.start();
    while (!HXApiIsDriverConnected() && timer.elapsed() < 15000)
        QThread::msleep(10);
    Say({HXApiIsDriverConnected() ? QStringLiteral("ready") : QStringLiteral("unconnected")});
    std::string line;
    while (std::getline(std::cin, line))
        Run(fieldlines::fields(QByteArray::fromStdString(line)), folder);
    HXApiClose();
    return 0;
}
