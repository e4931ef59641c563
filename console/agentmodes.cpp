#include "console/agentmodes.h"

#include "console/about.h"
#include "console/accessibilityprompt.h"
#include "console/agentsettings.h"
#include "console/history.h"
#include "console/mymainwindow.h"
#include "console/mytrayicon.h"
#include "console/notificationarea.h"
#include "console/settings.h"
#include "console/simpletouch.h"
#include "console/status.h"
#include "console/supported.h"
#include "console/toolbars.h"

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
// Asks the window system for accessibility trust during start-up (the default), or leaves it
// to the first touch the agent posts ("1").
const QString kPromptAtStart = QStringLiteral("2");

// The driver is waited for as long as it takes, the GUI staying responsive meanwhile.
void waitForDriver()
{
    while (!HXApiIsDriverConnected()) {
        QCoreApplication::processEvents();
        InternalApiSleep(10);
    }
}

bool registerProgram(const QString& name, bool signalRunning)
{
    return HXApiRegisterProgram(name.toUtf8().constData(), 1, 1, signalRunning ? 1 : 0) != 0;
}

void registerPrimaryCallbacks()
{
    HXApiRegisterEvent(0, 0, _EventTypeConfiguration | _EventTypeSound, &MyTrayIcon::_TrayCallback);
    HXApiRegisterEvent(0, 0, _EventTypeInteractiveTouch, &MyTrayIcon::_InteractiveTouchCallback);
    HXApiRegisterEvent(0, 0, _EventTypeDigitiserEvent | _EventTypeConfiguration, &MyMainWindow::_AnchorMouseCallback);
}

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
}

int SystrayMode()
{
    VORNEVKSetProgramCaption(kProgram);
    MyMainWindow window;
    QApplication::setQuitOnLastWindowClosed(false);
    MyTrayIcon* icon = MyTrayIcon::Instance();
    HXApiRegisterEvent(0, 0, _EventTypeConfiguration, &MyTrayIcon::_TrayCallback);
    HXApiOpen();
    waitForDriver();

    QString prompt = AgentSettings::text(0, QStringLiteral("macos.prompt_for_daemon_permission"));
    if (prompt.isEmpty())
        prompt = kPromptAtStart;
    if (prompt == kPromptAtStart)
        enableAccessibilityInterface();
    icon->Polish();

    if (!registerProgram(kProgram + VORNEVKExpandEnvironmentStrings(QStringLiteral("_%USER%")), false)) {
        icon->hide();
        HXApiClose();
        return 1;
    }
    window.APIReady();

    // A secondary agent (another user's session holds the name) keeps the early registration:
    // it is how it learns that the driver asks every client to quit.
    if (registerProgram(kProgram, false)) {
        HXApiUnregisterEvent(&MyTrayIcon::_TrayCallback);
        window.StartExtensions();
        registerPrimaryCallbacks();
        window.StartMonitorWatcher();
        StartSimpleTouch();
    } else {
        icon->setSecondary(true);
    }

    QApplication::exec();
    EndSimpleTouch();
    HXApiClose();
    return 0;
}

int OptionMode(const QString& word)
{
    HXApiOpen();
    waitForDriver();
    const QString lower = word.toLower();
    const QString name = lower == QLatin1String("notificationarea") ? kProgram + QStringLiteral("-icon")
                                                                     : kProgram + QStringLiteral("-option-") + word;
    if (!registerProgram(name, true)) {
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
