// "VORN Daemon": without arguments the per-user tray agent, with one option word one console
// window per process.

#include "console/agentmodes.h"

#include "platform/commandwords.h"
#include "platform/xsession.h"
#include "platform/x11/desktopplatform.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Only the option word counts: further arguments are ignored.
    const QStringList word = CommandWords::of(argc, argv).mid(0, 1);
    if (!XSession::require(QStringLiteral("VORN Daemon"), CommandWords::asksForHelp(word)))
        return 1;
    QApplication application(argc, argv);
    if (const std::optional<int> answer = answerCommandLine(QApplication::arguments().mid(1, 1)))
        return *answer;
    const DesktopPlatform desktop;
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    Q_INIT_RESOURCE(daemon);
    const int result = argc == 1 ? SystrayMode() : OptionMode(QString::fromLocal8Bit(argv[1]));
    Q_CLEANUP_RESOURCE(daemon);
    return result;
}
