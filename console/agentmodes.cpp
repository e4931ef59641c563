#include "console/agentmodes.h"

#include "console/about.h"
#include "console/history.h"
#include "console/notificationarea.h"
#include "console/settings.h"
#include "console/status.h"
#include "console/supported.h"
#include "console/systrayagent.h"
#include "console/toolbars.h"

#include "platform/commandwords.h"

#include "vornapiinternal.h"

#include <QApplication>
#include <QMainWindow>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {
const QString kProgram = QStringLiteral("VORN Daemon");

// Option mode ends without a window: one line on standard error says why.
void sayWhy(const QString& reason)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(kProgram), qPrintable(reason));
}

using WindowFactory = std::function<QDialog*(QWidget* parent)>;

// The console windows by option word, in the order the word is compared.
const std::vector<std::pair<QString, WindowFactory>>& consoleWindows()
{
    static const std::vector<std::pair<QString, WindowFactory>> windows{
        {QStringLiteral("status"), [](QWidget* parent) -> QDialog* { return new Status(parent); }},
        {QStringLiteral("history"), [](QWidget* parent) -> QDialog* { return new History(parent); }},
        {QStringLiteral("about"), [](QWidget* parent) -> QDialog* { return new About(parent); }},
        {QStringLiteral("settings"), [](QWidget* parent) -> QDialog* { return new Settings(parent); }},
        {QStringLiteral("toolbars"), [](QWidget* parent) -> QDialog* { return new Toolbars(parent); }},
        {QStringLiteral("supported"), [](QWidget* parent) -> QDialog* { return new Supported(parent); }},
        {QStringLiteral("icon"), [](QWidget* parent) -> QDialog* { return new NotificationArea(parent); }},
    };
    return windows;
}

QString optionWords()
{
    QStringList words;
    for (const auto& entry : consoleWindows())
        words << entry.first;
    return words.join(QStringLiteral(", "));
}

const char* const kUsage =
    "Usage: VORN Daemon [<option word>]\n"
    "Without a word, the tray agent of this user's session. With an option word, that console window\n"
    "in a process of its own (a second start of the word brings it to the front):\n"
    "  status            the driver's and the devices' status\n"
    "  history           the history of the driver's changes\n"
    "  about             the About box\n"
    "  settings          the driver's settings\n"
    "  toolbars          the devices' toolbars\n"
    "  supported         the supported controllers\n"
    "  icon              the notification area\n"
    "  notificationarea  registers the notification area's name, opens nothing (status 1)\n"
    "Option words are compared without their letter case; further words are ignored.\n"
    "  -h, --help        this text\n"
    "Exit status: 0 when the window was closed, or the driver asked the tray agent to quit; 1 when\n"
    "another process shows the window, another tray agent of this user runs, or the word is none\n"
    "of the above.\n";

bool isOptionWord(const QString& word)
{
    const QString lower = word.toLower();
    if (lower == QLatin1String("notificationarea"))
        return true;
    for (const auto& entry : consoleWindows()) {
        if (entry.first == lower)
            return true;
    }
    return false;
}
}

std::optional<int> answerCommandLine(const QStringList& words)
{
    return CommandWords(kProgram, QString::fromLatin1(kUsage), 1).check(words, isOptionWord);
}

void waitForDriver()
{
    while (!HXApiIsDriverConnected()) {
        QCoreApplication::processEvents();
        InternalApiSleep(10);
    }
}

int SystrayMode()
{
    SystrayAgent agent;
    const int code = agent.start();
    if (code >= 0)
        return code;
    const int result = QApplication::exec();
    agent.end();
    return result;
}

int OptionMode(const QString& word)
{
    HXApiOpen();
    waitForDriver();
    const QString lower = word.toLower();
    const QString name = lower == QLatin1String("notificationarea") ? kProgram + QStringLiteral("-icon")
                                                                     : kProgram + QStringLiteral("-option-") + word;
    if (HXApiRegisterProgram(name.toUtf8().constData(), 1, 1, 1) == 0) {
        // The driver has told the process that holds the name to come forward.
        sayWhy(QStringLiteral("\"%1\" is open in another process already").arg(word));
        HXApiClose();
        return 1;
    }
    QApplication::setQuitOnLastWindowClosed(true);
    QMainWindow parent;
    std::unique_ptr<QDialog> window;
    for (const auto& entry : consoleWindows()) {
        if (entry.first == lower) {
            window.reset(entry.second(&parent));
            break;
        }
    }
    if (!window) {
        if (lower == QLatin1String("notificationarea"))
            sayWhy(QStringLiteral("\"%1\" opens no window").arg(word));
        else
            sayWhy(QStringLiteral("no window for \"%1\"; the option words are %2").arg(word, optionWords()));
        HXApiClose();
        return 1;
    }
    window->setModal(true);
    // The window has the hidden main window as its parent, which keeps it from counting as the
    // last window of the application: its end ends the loop itself.
    QObject::connect(window.get(), &QDialog::finished, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    window->show();
    QApplication::exec();
    window.reset();
    HXApiClose();
    return 0;
}
