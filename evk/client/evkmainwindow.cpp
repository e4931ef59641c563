#include "evk/client/evkmainwindow.h"

#include "evk/client/aboutdlg.h"
#include "evk/client/evkloginrequest.h"
#include "evk/client/evknavigation.h"
#include "evk/client/evkrequest.h"
#include "evk/evkcomms/clientsocket.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evkplatform.h"
#include "evk/evkcommon/evksettings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>

bool EVKMainWindow::theRHSDirty = false;
bool EVKMainWindow::posChangePending = false;

namespace {
const int kPositionRecordMs = 5000;
const char* const kPositionGroup = "recent/mainwindow/";

QIcon image(const char* name)
{
    return QIcon(QStringLiteral(":/images/") + QString::fromLatin1(name));
}
}

EVKMainWindow::EVKMainWindow(QWidget* parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
    , theRHSWidget(nullptr)
{
    setProperty("is_evk_secondary", false);
    setProperty("evkcomputerkey", GetComputerKey());
    theNetworkAccessManager = new QNetworkAccessManager(this);
    setupUi(this);
    setWindowTitle(EVKGetProgramCaption());
    QTimer* positionTimer = new QTimer(this);
    connect(positionTimer, &QTimer::timeout, this, &EVKMainWindow::On5SecondTimer);
    positionTimer->start(kPositionRecordMs);
    statusBar(); // the request machinery adds the session's strip to it
    init();
    connect(fileExitAction, &QAction::triggered, this, &EVKMainWindow::OnExit);
}

EVKMainWindow::~EVKMainWindow()
{
    destroy();
}

void EVKMainWindow::init()
{
    if (EVKIsNoLeftPane())
        theMainLeftFrame->hide();
    CreateEVKMenus();
    theRHSWidget = nullptr;
    theRHSDirty = false;
    theBackAction->setIcon(image("Back_24_n_p.png"));
    theForwardAction->setIcon(image("Forward_24_n_p.png"));
    thePrintAction->setIcon(image("Printer_24_n_p.png"));
    theHelpAction->setIcon(image("Help_Blue_24_n_p.png"));
    theBrowserBackAction->setIcon(image("Back_24_n_p.png"));
    theBrowserForwardAction->setIcon(image("Forward_24_n_p.png"));
    SetNavigationOptions();
    EVKMainObjectInit(this);
}

// Only a session's main object ends the session: another framework window that closes must not
// take the client's connection and request processing with it.
void EVKMainWindow::destroy()
{
    if (this == EVKGetMainObject1() || this == EVKGetMainObject2())
        EVKMainObjectDestroy(this);
}

void EVKMainWindow::EnableAdmin(bool)
{
}

void EVKMainWindow::ShowCorrectScreen()
{
}

QWidget* EVKMainWindow::GetRHSPane()
{
    return splitter2;
}

QWidget* EVKMainWindow::GetRHSWidget()
{
    return theRHSWidget;
}

void EVKMainWindow::SetRHSDirty(bool dirty)
{
    theRHSDirty = dirty;
}

bool EVKMainWindow::IsRHSDirty()
{
    return theRHSDirty;
}

void EVKMainWindow::SetRHSWritable(QObject* object, bool writable)
{
    if (!object)
        return;
    for (QWidget* widget : object->findChildren<QWidget*>())
        widget->setEnabled(writable);
    // Captions stay readable on a read-only page.
    for (QLabel* label : object->findChildren<QLabel*>())
        label->setEnabled(true);
}

void EVKMainWindow::PostNavigationData(const std::vector<QString>&)
{
}

void EVKMainWindow::ShowWidgetInRightPane(QWidget*, const std::vector<QString>&)
{
    EVKLog(EVKLog::Err) << "EVKMainWindow::ShowWidgetInRightPane is not available in the framework main window";
}

void EVKMainWindow::ShowLoginScreen()
{
    splitter2->hide();
    statusBar()->hide();
    menuBar()->hide();
}

void EVKMainWindow::HideLoginScreen()
{
    splitter2->show();
    menuBar()->show();
    statusBar()->show();
    LoadRHS(firstRHS);
}

void EVKMainWindow::SetUpMenu()
{
}

void EVKMainWindow::RecordPosition()
{
    EVKSettings settings;
    const QRect frame = geometry();
    const QString group = QString::fromLatin1(kPositionGroup);
    settings.setValue(group + QStringLiteral("x"), frame.x());
    settings.setValue(group + QStringLiteral("y"), frame.y());
    settings.setValue(group + QStringLiteral("width"), frame.width());
    settings.setValue(group + QStringLiteral("height"), frame.height());
    settings.setValue(group + QStringLiteral("maximised"), isMaximized());
}

bool EVKMainWindow::IsUserAuthorised(int)
{
    return true;
}

void EVKMainWindow::SetWidgetReadOnly(QWidget*, bool)
{
    EVKLog(EVKLog::Err) << "EVKMainWindow::SetWidgetReadOnly is not available in the framework main window";
}

void EVKMainWindow::SetColourScheme(QWidget*)
{
}

bool EVKMainWindow::AnyUnsavedChanges()
{
    return false;
}

QNetworkAccessManager* EVKMainWindow::GetNetworkAccessManager()
{
    return theNetworkAccessManager;
}

void EVKMainWindow::DoExit(QWidget*)
{
    if (ClientSocket* socket = ClientSocket::PrimaryInstance())
        socket->AbortCommand();
    QCoreApplication::quit();
}

void EVKMainWindow::OnExit()
{
    DoExit(this);
}

void EVKMainWindow::OnSelChangedItems()
{
}

void EVKMainWindow::OnHelpAbout()
{
    // The dialog shows itself once the server's version is there, and frees itself when closed.
    AboutDlg* about = new AboutDlg(this, {});
    about->FetchMore(this, {});
}

void EVKMainWindow::OnChangePassword()
{
    EVKLoginRequest::EnterCHPMode(this);
}

void EVKMainWindow::OnConsole()
{
}

void EVKMainWindow::OnAbort()
{
    EVKRequest::Abort(this);
}

void EVKMainWindow::OnCopy()
{
    // QLineEdit::copy leaves a password edit's text off the clipboard.
    if (QLineEdit* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
        edit->copy();
}

void EVKMainWindow::On5SecondTimer()
{
    if (!posChangePending)
        return;
    RecordPosition();
    posChangePending = false;
}

void EVKMainWindow::OnManageLineEdit()
{
    QLineEdit* edit = qobject_cast<QLineEdit*>(sender());
    if (!edit)
        return;
    const bool acceptable = edit->hasAcceptableInput();
    if (edit->property("prevAcceptable").toBool() == acceptable)
        return;
    edit->setProperty("prevAcceptable", acceptable);
    edit->style()->unpolish(edit);
    edit->style()->polish(edit);
}

void EVKMainWindow::languageChange()
{
    retranslateUi(this);
}

void EVKMainWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    posChangePending = true;
}

void EVKMainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    posChangePending = true;
}

void EVKMainWindow::closeEvent(QCloseEvent* event)
{
    // The application quits when its last window closes (the framework start connects that).
    event->accept();
}

QNetworkAccessManager* EVKGetNetworkAccessManager(QWidget* widget)
{
    EVKMainWindow* window = qobject_cast<EVKMainWindow*>(EVKGetMainObject(widget));
    return window ? window->GetNetworkAccessManager() : nullptr;
}
