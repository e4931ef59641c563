#include "tools/installermessage/dialogprompter.h"
#include "tools/installermessage/installermessage.h"

#include "platform/commandwords.h"
#include "platform/xsession.h"

#include <QApplication>

namespace {
const char* const kUsage =
    "Usage: VORNInstallerMessage\n"
    "Follows the Installer's log while an installation runs, and tells the user when it failed\n"
    "with an offer to save the installation's log lines. It takes no words.\n"
    "  -h, --help  this text\n";
}

int main(int argc, char* argv[])
{
    const QString program = QStringLiteral("VORNInstallerMessage");
    if (!XSession::require(program, CommandWords::asksForHelp(CommandWords::of(argc, argv))))
        return 1;
    QApplication application(argc, argv);
    const CommandWords words(program, QString::fromLatin1(kUsage));
    if (const std::optional<int> answer = words.check(QApplication::arguments().mid(1)))
        return *answer;
    DialogPrompter prompter;
    return InstallerMessage(prompter).run();
}
