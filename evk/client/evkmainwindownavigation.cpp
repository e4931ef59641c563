// The framework main window's navigation: the left-hand menu built from the registered options,
// page loading and the browser-like history with back, forward and the unsaved-changes question.

#include "evk/client/evkmainwindow.h"
#include "evk/client/evknavigation.h"

#include "evk/client/evkwidgethelpers.h"
#include "evk/client/msgbox.h"
#include "evk/evkcommon/evkargs.h"

#include <QPushButton>
#include <QVBoxLayout>

std::vector<LHSOption> thePrimaryOptions;
std::vector<std::pair<int, LHSOption>> theSecondaryOptions;
std::map<QString, EVKRHSLoader> theNewRHSLoaders;
QString firstRHS = QStringLiteral("UserList");
int EVKMainWindow::theNavigationPos = 0;

namespace {
enum LoadMode { kNewPage = 1, kReplacePage = 2, kDropLast = 3, kUpdateCurrent = -1 };

EVKMainWindow* frameworkWindow(QWidget* widget)
{
    return qobject_cast<EVKMainWindow*>(EVKGetMainObject(widget));
}

void callLoader(const QString& key, QWidget* window, const std::vector<QString>& args)
{
    const auto found = theNewRHSLoaders.find(key);
    if (found != theNewRHSLoaders.end() && found->second)
        found->second(window, args);
}

QWidget* optionPage(int primary, QWidget* window)
{
    QWidget* page = new QWidget;
    page->setObjectName(QStringLiteral("page"));
    QVBoxLayout* layout = new QVBoxLayout(page);
    layout->setObjectName(QStringLiteral("verticalLayout_2"));
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    for (const auto& secondary : theSecondaryOptions) {
        if (secondary.first != primary)
            continue;
        const LHSOption& option = secondary.second;
        QPushButton* button = new QPushButton(QIcon(option.icon), option.caption, page);
        button->setObjectName(QStringLiteral("pushButton"));
        button->setStyleSheet(QStringLiteral("text-align: left"));
        button->setFocusPolicy(Qt::NoFocus);
        button->setFlat(false);
        const QString key = option.key;
        QObject::connect(button, &QPushButton::clicked, window, [window, key] { EVKLoadRHS(window, key); });
        layout->addWidget(button);
    }
    layout->addItem(new QSpacerItem(20, 760, QSizePolicy::Minimum, QSizePolicy::Expanding));
    return page;
}
}

int EVKAddPrimaryOption(const QString& caption, const QString& icon, const QString& key)
{
    thePrimaryOptions.push_back(LHSOption{caption, icon, key});
    return int(thePrimaryOptions.size()) - 1;
}

void EVKAddSecondaryOption(int primary, const QString& caption, const QString& icon, const QString& key)
{
    theSecondaryOptions.emplace_back(primary, LHSOption{caption, icon, key});
}

void EVKAddRHSLoader(const QString& key, const EVKRHSLoader& loader)
{
    theNewRHSLoaders[key] = loader;
}

void EVKSetFirstRHS(const QString& key)
{
    firstRHS = key;
}

void EVKMainWindow::CreateEVKMenus()
{
    // The form's placeholder pages go.
    while (theLHSOptions->count() > 0) {
        QWidget* placeholder = theLHSOptions->widget(0);
        theLHSOptions->removeItem(0);
        delete placeholder;
    }
    for (int primary = 0; primary < int(thePrimaryOptions.size()); ++primary) {
        const LHSOption& option = thePrimaryOptions[primary];
        theLHSOptions->addItem(optionPage(primary, this), QIcon(option.icon), option.caption);
    }
    RaiseStackPageWith(theLHSOptions);
}

void EVKMainWindow::LoadRHS(QString key)
{
    callLoader(key, this, {});
}

int EVKMainWindow::AddNavigationOption(const std::vector<QString>& args, bool replace)
{
    if (!theHistory.empty()) {
        const int keep = theNavigationPos + (replace ? 0 : 1);
        if (keep >= 0 && keep < int(theHistory.size()))
            theHistory.resize(keep);
    }
    theHistory.push_back(args);
    theNavigationPos = int(theHistory.size()) - 1;
    return theNavigationPos;
}

void EVKMainWindow::SetNavigationOptions()
{
    theBackAction->setEnabled(theNavigationPos != 0);
    theForwardAction->setEnabled(theNavigationPos + 1 < int(theHistory.size()));
}

void EVKMainWindow::MakeRHSLoadRequest(const std::vector<QString>& args, int mode)
{
    const bool inHistory = theNavigationPos >= 0 && theNavigationPos < int(theHistory.size());
    switch (mode) {
    case kNewPage:
        AddNavigationOption(args, false);
        break;
    case kReplacePage:
        AddNavigationOption(args, true);
        break;
    case kDropLast:
        if (!theHistory.empty()) {
            theHistory.pop_back();
            theNavigationPos = int(theHistory.size()) - 1;
        }
        break;
    case kUpdateCurrent:
        if (inHistory)
            theHistory[theNavigationPos] = args;
        break;
    default:
        break;
    }
    callLoader(EVKArgs::NamedArg(args, QStringLiteral("page"), false), this, args);
    SetNavigationOptions();
    SetUpMenu();
}

bool EVKMainWindow::ConfirmLeavingPage()
{
    if (!IsRHSDirty())
        return true;
    if (!MsgBox::okCANCEL(this, QCoreApplication::translate("QWidget", "Unsaved changes on this page will be discarded")))
        return false;
    SetRHSDirty(false);
    return true;
}

void EVKMainWindow::OnBack()
{
    if (!ConfirmLeavingPage())
        return;
    if (theNavigationPos <= 0 || theHistory.empty())
        return;
    --theNavigationPos;
    MakeRHSLoadRequest(theHistory[theNavigationPos], 0);
}

void EVKMainWindow::OnForward()
{
    if (!ConfirmLeavingPage())
        return;
    if (theNavigationPos + 1 >= int(theHistory.size()))
        return;
    ++theNavigationPos;
    MakeRHSLoadRequest(theHistory[theNavigationPos], 0);
}

void EVKLoadRHS(QWidget* widget, const QString& key)
{
    if (EVKMainWindow* window = frameworkWindow(widget))
        window->LoadRHS(key);
}

void EVKSetRHSDirty(QWidget* widget, bool dirty)
{
    if (EVKMainWindow* window = frameworkWindow(widget))
        window->SetRHSDirty(dirty);
}

QWidget* EVKGetRHSPane(QWidget* widget)
{
    EVKMainWindow* window = frameworkWindow(widget);
    return window ? window->GetRHSPane() : nullptr;
}

QWidget* EVKGetRHSWidget(QWidget* widget)
{
    EVKMainWindow* window = frameworkWindow(widget);
    return window ? window->GetRHSWidget() : nullptr;
}

void EVKShowWidgetInRightPane(QWidget* widget, const std::vector<QString>& args)
{
    if (EVKMainWindow* window = frameworkWindow(widget))
        window->ShowWidgetInRightPane(widget, args);
}

void EVKSetNextSelectionId(QWidget* widget, const QString& id)
{
    if (EVKMainWindow* window = frameworkWindow(widget))
        window->SetNextSelectionId(id);
}

void EVKHideActivePage(QWidget* widget)
{
    if (EVKMainWindow* window = frameworkWindow(widget))
        window->theRHSPane->hide();
}
