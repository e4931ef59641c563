// vornutils [<device selector>] <command> [<arguments>]: one command to the driver, its outcome
// as the exit status.

#include "appkit/utilsbase/driverconnection.h"
#include "appkit/utilsbase/messageoutput.h"
#include "utils/utilsoutput.h"
#include "utils/utilsparser.h"
#include "utils/utilsstate.h"

#include "platform/xsession.h"

#include "vornapi.h"

#include <QApplication>
#include <QCoreApplication>

#include <csignal>
#include <memory>

namespace {
// The commands that ask the desktop for its screens need a GUI application object. Without an X
// display (a Wayland session without XWayland too) Qt would abort making one: those commands then
// report that the screens are missing.
std::unique_ptr<QCoreApplication> MakeApplication(int& argc, char** argv, const Words& words)
{
    if (NeedsScreens(words) && XSession::choosePlatform())
        return std::make_unique<QApplication>(argc, argv);
    return std::make_unique<QCoreApplication>(argc, argv);
}
}

int main(int argc, char** argv)
{
    qInstallMessageHandler(myMessageOutput);
    std::signal(SIGINT, ctrlchandler);
    Words words;
    for (int i = 1; i < argc; ++i)
        words.append(QByteArray(argv[i]));
    if (const std::optional<int> answer = AnswerWithoutDriver(words))
        return *answer;
    QCoreApplication::setApplicationVersion(QStringLiteral("6.0"));
    std::unique_ptr<QCoreApplication> application = MakeApplication(argc, argv, words);

    HXApiOpen();
    if (!WaitForDriverConnection()) {
        char reason[1024] = {};
        HXApiGetLastError(reason, sizeof reason);
        ErrLine("Unable to open connection to driver" + (reason[0] ? " (" + QByteArray(reason) + ")" : QByteArray()));
        // The library's threads go before the application object they live under.
        HXApiClose();
        return -1;
    }
    HXApiRegisterProgram("vornutils", 1, 0, 0);
    gSelectedDevice = HXApiGetRelativeDevice(0);
    const int result = Parser(words);
    HXApiClose();
    return result;
}
