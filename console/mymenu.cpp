/*
 * Builds a QMenu whose entries either flip one stored setting or start another process through
 * AgentLauncher. Polish adds the entries and connects each to its slot through addEntry. The icon
 * of the entry kept in theEnabled is derived from the stored setting each time SetEnabledIcon
 * runs, so the setting and not the menu holds the state.
 */
#include "console/mymenu.h"

#include "console/agentlauncher.h"
#include "console/agentsettings.h"

#include <QDate>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>

namespace {
const char* const kEnabled = "enabled";

bool touchEnabled()
{
    return AgentSettings::integer(0, kEnabled, 1) != 0;
}
}

MyMenu::MyMenu(QObject* parent)
    : QObject(parent)
    , theMenu(new QMenu)
{
}

MyMenu::~MyMenu() = default;

// A null slot makes a greyed-out entry that only shows text, as the two title lines in Polish do.
QAction* MyMenu::addEntry(const char* icon, const QString& text, void (MyMenu::*slot)())
{
    QAction* action = theMenu->addAction(QIcon(QString::fromLatin1(icon)), text);
    if (slot)
        connect(action, &QAction::triggered, this, slot);
    else
        action->setEnabled(false);
    return action;
}

void MyMenu::Polish()
{
    // theEnabled doubles as the mark that the menu is built, so a second call adds no duplicate
    // entries.
    if (theEnabled)
        return;
    addEntry(":/images/blank_16.png", QStringLiteral("VORN Daemon"), nullptr);
    addEntry(":/images/blank_16.png", QStringLiteral("VORN \u00a9 %1").arg(QDate::currentDate().year()), nullptr);
    theMenu->addSeparator();
    theEnabled = addEntry(":/images/blank_16.png", QStringLiteral("Enabled"), &MyMenu::OnEnabled);
    addEntry(":/images/status_16.png", tr("&Status"), &MyMenu::OnStatus);
    addEntry(":/images/settings_16.png", tr("S&ettings"), &MyMenu::OnSettings);
    addEntry(":/images/calibrate_16.png", tr("&Configure"), &MyMenu::OnCalibrate);
    addEntry(":/images/toolbar.png", tr("&Toolbars"), &MyMenu::OnToolbars);
    theMenu->addSeparator();
    addEntry(":/images/history.png", tr("Change &History"), &MyMenu::OnHistory);
    // The test and annotation entries appear only if their program files exist at this moment. A
    // tool installed later stays out of this menu, since Polish does not build it again.
    const QString folder = AgentLauncher::appsFolder();
    if (QFileInfo(AgentLauncher::toolProgram(folder, AgentLauncher::kTest)).isFile())
        addEntry(":/images/vorntest_16.png", tr("&Test"), &MyMenu::OnTest);
    if (QFileInfo(AgentLauncher::toolProgram(folder, AgentLauncher::kAnnotate)).isFile())
        addEntry(":/images/annotate.png", tr("&Annotate"), &MyMenu::OnAnnotate);
    addEntry(":/images/about_16.png", tr("&About"), &MyMenu::OnAbout);
    SetEnabledIcon();
}

void MyMenu::SetEnabledIcon()
{
    // A settings record can arrive before Polish has made the entry.
    if (!theEnabled)
        return;
    theEnabled->setIcon(QIcon(touchEnabled() ? QStringLiteral(":/images/checked_16.png")
                                             : QStringLiteral(":/images/crossed_16.png")));
}

void MyMenu::OnEnabled()
{
    // Switching on needs no confirmation, switching off does. Any answer but Yes leaves the
    // setting and the icon as they were.
    if (!touchEnabled()) {
        AgentSettings::setInteger(0, kEnabled, 1);
    } else {
        QMessageBox question(QMessageBox::Question, QStringLiteral("VORN"),
                             tr("Are you sure you wish disable touch for all devices?"),
                             QMessageBox::Yes | QMessageBox::No);
        question.setDefaultButton(QMessageBox::No);
        if (question.exec() != QMessageBox::Yes)
            return;
        AgentSettings::setInteger(0, kEnabled, 0);
    }
    SetEnabledIcon();
}

void MyMenu::OnStatus()
{
    AgentLauncher::startAgent(QStringLiteral("status"));
}

void MyMenu::OnSettings()
{
    AgentLauncher::startAgent(QStringLiteral("settings"));
}

void MyMenu::OnToolbars()
{
    AgentLauncher::startAgent(QStringLiteral("toolbars"));
}

void MyMenu::OnHistory()
{
    AgentLauncher::startAgent(QStringLiteral("history"));
}

void MyMenu::OnAbout()
{
    AgentLauncher::startAgent(QStringLiteral("about"));
}

void MyMenu::OnCalibrate()
{
    AgentLauncher::startTool(AgentLauncher::kCalibrate);
}

void MyMenu::OnTest()
{
    AgentLauncher::startTool(AgentLauncher::kTest);
}

void MyMenu::OnAnnotate()
{
    AgentLauncher::startTool(AgentLauncher::kAnnotate);
}
