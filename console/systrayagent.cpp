#include "console/systrayagent.h"

#include "console/accessibilityprompt.h"
#include "console/agentmodes.h"
#include "console/agentsettings.h"
#include "console/mytrayicon.h"
#include "console/simpletouch.h"

#include "vornapiinternal.h"

#include <QApplication>

#include <cstdio>

namespace {
const QString kProgram = QStringLiteral("VORN Daemon");
// Asks the window system for accessibility trust during start-up (the default), or leaves it
// to the first touch the agent posts ("1").
const QString kPromptAtStart = QStringLiteral("2");

bool registerProgram(const QString& name)
{
    return HXApiRegisterProgram(name.toUtf8().constData(), 1, 1, 0) != 0;
}

void registerPrimaryCallbacks()
{
    HXApiRegisterEvent(0, 0, _EventTypeConfiguration | _EventTypeSound, &MyTrayIcon::_TrayCallback);
    HXApiRegisterEvent(0, 0, _EventTypeInteractiveTouch, &MyTrayIcon::_InteractiveTouchCallback);
    HXApiRegisterEvent(0, 0, _EventTypeDigitiserEvent | _EventTypeConfiguration, &MyMainWindow::_AnchorMouseCallback);
}
}

SystrayAgent::SystrayAgent()
{
    VORNEVKSetProgramCaption(kProgram);
}

SystrayAgent::~SystrayAgent() = default;

int SystrayAgent::start()
{
    QApplication::setQuitOnLastWindowClosed(false);
    MyTrayIcon* icon = MyTrayIcon::Instance();
    connect(icon, &MyTrayIcon::driverConnected, this, &SystrayAgent::onDriverConnected);
    connect(icon, &MyTrayIcon::driverDisconnected, this, &SystrayAgent::onDriverDisconnected);
    HXApiRegisterEvent(0, 0, _EventTypeConfiguration, &MyTrayIcon::_TrayCallback);
    HXApiOpen();
    waitForDriver();

    QString prompt = AgentSettings::text(0, QStringLiteral("macos.prompt_for_daemon_permission"));
    if (prompt.isEmpty())
        prompt = kPromptAtStart;
    if (prompt == kPromptAtStart)
        enableAccessibilityInterface();
    icon->Polish();

    if (!registerProgram(userName())) {
        std::fprintf(stderr, "%s: another VORN Daemon of this user runs already\n", qPrintable(kProgram));
        icon->hide();
        HXApiClose();
        return 1;
    }
    theWindow.APIReady();

    // A secondary agent (another user's session holds the name) keeps the early registration:
    // it is how it learns that the driver asks every client to quit.
    thePrimary = registerProgram(kProgram);
    if (thePrimary) {
        HXApiUnregisterEvent(&MyTrayIcon::_TrayCallback);
        theWindow.StartExtensions();
        registerPrimaryCallbacks();
        theWindow.StartMonitorWatcher();
        StartSimpleTouch();
    } else {
        icon->setSecondary(true);
    }
    // The records of the connection waited for may come only now; they concern what is done.
    theStarted = true;
    theLost = false;
    return -1;
}

QString SystrayAgent::userName()
{
    return kProgram + VORNEVKExpandEnvironmentStrings(QStringLiteral("_%USER%"));
}

void SystrayAgent::onDriverConnected()
{
    // A name this connection holds already would be refused as running.
    if (!theStarted || !theLost)
        return;
    theLost = false;
    // Another agent of this user took the name while the driver was away: it is that one's turn.
    if (!registerProgram(userName())) {
        MyTrayIcon::Instance()->hide();
        QCoreApplication::exit(1);
        return;
    }
    if (!thePrimary)
        return;
    // Two primary agents would post every touch twice.
    if (!registerProgram(kProgram)) {
        becomeSecondary();
        return;
    }
    // The driver may have come back with another layout stored (or none): compare afresh.
    theWindow.OnConnectionRenewed();
}

// What the secondary agent of start() has: the icon and the early registration, nothing that
// acts for the session.
void SystrayAgent::becomeSecondary()
{
    thePrimary = false;
    EndSimpleTouch();
    HXApiUnregisterEvent(&MyMainWindow::_AnchorMouseCallback);
    HXApiUnregisterEvent(&MyTrayIcon::_InteractiveTouchCallback);
    HXApiUnregisterEvent(&MyTrayIcon::_TrayCallback);
    HXApiRegisterEvent(0, 0, _EventTypeConfiguration, &MyTrayIcon::_TrayCallback);
    theWindow.StopMonitorWatcher();
    MyTrayIcon::Instance()->setSecondary(true);
}

void SystrayAgent::end()
{
    EndSimpleTouch();
    HXApiClose();
}
