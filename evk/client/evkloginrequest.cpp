#include "evk/client/evkloginrequest.h"

#include "evk/client/changepassworddlg.h"
#include "evk/client/evkmainobject.h"
#include "evk/client/evkmainwindow.h"
#include "evk/client/evkstatusbar.h"
#include "evk/client/evkwaitcursor.h"
#include "evk/client/login.h"
#include "evk/evkcomms/clientcommsthread.h"
#include "evk/evkcomms/clientsocket.h"
#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkfileutils.h"
#include "evk/evkcommon/evkhooks.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evksettings.h"
#include "evk/evkcommon/evkutils.h"

#include <QCoreApplication>
#include <QMainWindow>

std::vector<QString> EVKLoginRequest::theSavedLoginResult[2];
EVKParsedArgs EVKLoginRequest::theParsedLoginResult[2];
int EVKLoginRequest::consequetiveFails = 0;
int EVKLoginRequest::theRetryWaitMs = 1000;
bool gChangingLanguage = false;
bool gChangePasswordAfterLanguageChange = false;

namespace {
const int kMaxRetries = 5;
const int kPumpMs = 10;
// Title, system menu and close button.
const Qt::WindowFlags kDialogFlags = Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

int sessionOf(const QObject* object)
{
    return object && object->property("is_evk_secondary").toBool() ? 1 : 0;
}

QString modeOf(const std::vector<QString>& args)
{
    return EVKArgs::NamedArg(args, QStringLiteral("mode"), false);
}

std::vector<QString> modeArgs(const char* mode)
{
    std::vector<QString> args;
    EVKArgs::MakeArg(args, QStringLiteral("mode"), QString::fromLatin1(mode));
    return args;
}

// A retry needs the client socket's automatic login; without it the failure stands.
bool retryLogin()
{
    ClientSocket* socket = ClientSocket::PrimaryInstance();
    if (!socket || ClientSocket::theAutoLoginAs != QLatin1String("<WINDOWS>"))
        return false;
    socket->DoLogin();
    return true;
}
}

EVKLoginRequest::EVKLoginRequest(QObject* object, const std::vector<QString>& args)
    : EVKRequest(object, args)
{
}

EVKLoginRequest::~EVKLoginRequest() = default;

void EVKLoginRequest::EnterLoginMode(QObject* object)
{
    EVKLoginRequest* request = new EVKLoginRequest(object, modeArgs("showlogindialog"));
    request->SetLoginScreen(true);
    request->Dispatch();
}

void EVKLoginRequest::EnterCHPMode(QObject* object)
{
    EVKLoginRequest* request = new EVKLoginRequest(object, modeArgs("showchangepassworddialog"));
    request->SetLoginScreen(true);
    request->Dispatch();
}

void EVKLoginRequest::Factory(QObject* object, const std::vector<QString>& args)
{
    (new EVKLoginRequest(object, args))->Dispatch();
}

EVKParsedArgs& EVKLoginRequest::ParsedLoginData(QObject* object)
{
    return theParsedLoginResult[sessionOf(object)];
}

// The framework main window shows or leaves its login screen itself; any other program is told
// by its hook.
void EVKLoginRequest::SetLoginScreen(bool shown) const
{
    QMainWindow* window = _EVKGetMainWindow(theMainObject);
    EVKMainWindow* framework = qobject_cast<EVKMainWindow*>(window);
    if (!framework)
        EVKShowLoginScreenOverload(window, shown);
    else if (shown)
        framework->ShowLoginScreen();
    else
        framework->HideLoginScreen();
}

// The new-password step after a login whose password expired, or of the change-password command:
// false when the user gave up, which ends the program.
bool EVKLoginRequest::RunChangePasswordDialog(const QString& oldPassword) const
{
    QMainWindow* window = _EVKGetMainWindow(theMainObject);
    ChangePasswordDlg dialog(window, kDialogFlags);
    if (!oldPassword.isNull())
        dialog.theOldPasswordEdit->setText(oldPassword);
    dialog.theNewPasswordEdit->setFocus(Qt::OtherFocusReason);
    if (dialog.exec() == QDialog::Accepted)
        return true;
    EVKMainWindow::DoExit(window);
    return false;
}

void EVKLoginRequest::RunLoginDialog()
{
    QMainWindow* window = _EVKGetMainWindow(theMainObject);
    Login dialog(window, kDialogFlags);
    // The queue runs on while the dialog is open: the dialog's own login requests are answered.
    Done();
    if (dialog.exec() != QDialog::Accepted) {
        EVKMainWindow::DoExit(window);
        return;
    }
    if (dialog.MustChangePassword() && !RunChangePasswordDialog(dialog.thePasswordEdit->text()))
        return;
    SetLoginScreen(false);
}

void EVKLoginRequest::BackgroundThreadAction()
{
    if (modeOf(theRequestArgs) == QLatin1String("showlogindialog"))
        return;
    theDecodeReply = true;
    theError = ClientSocket::SendCommand(QString(), eMsgLogin, theRequestArgs, &theReply, QString(), nullptr);
}

void EVKLoginRequest::ForegroundThreadAction()
{
    QString mode = modeOf(theRequestArgs);
    if (!!theError) {
        if (mode == QLatin1String("login") && theLoginDialog) {
            EVKWaitCursor::Pop();
            theLoginDialog->theLoginButton->setEnabled(true);
        }
        ReportError(true, true);
        Done();
        if (QString(theError) == QString::fromUtf8(::tr("Failed: connection error")) && consequetiveFails < kMaxRetries) {
            EVKSleep(theRetryWaitMs);
            if (retryLogin()) {
                ++consequetiveFails;
                return;
            }
        }
        QCoreApplication::exit(1);
        return;
    }
    consequetiveFails = 0;

    const bool saved = !theSavedLoginResult[theSessionIndex].empty();
    if (mode == QLatin1String("showlogindialog") && saved) {
        mode = QStringLiteral("login");
        theReplyArgs = theSavedLoginResult[theSessionIndex];
        theReply = theParsedLoginResult[theSessionIndex];
        ClientCommsInit(5000, QString());
        SetLoginScreen(false);
    }
    if (mode == QLatin1String("showlogindialog")) {
        RunLoginDialog();
        return;
    }
    if (mode == QLatin1String("showchangepassworddialog")) {
        Done();
        if (RunChangePasswordDialog(QString()))
            SetLoginScreen(false);
        return;
    }
    if (mode != QLatin1String("login")) {
        if (mode == QLatin1String("changepassword") && theCHPDialog)
            theCHPDialog->_accept();
        Done();
        return;
    }
    ApplyLogin();
}

void EVKLoginRequest::ApplyLogin()
{
    EVKWaitCursor::Pop();
    Done();
    theSavedLoginResult[theSessionIndex] = theReplyArgs;
    theParsedLoginResult[theSessionIndex] = theReply;

    QObject* main = theMainObject;
    StoreLoginProperties(main);
    ShowDatabaseName();
    EVKMainWindow* framework = qobject_cast<EVKMainWindow*>(_EVKGetMainWindow(main));
    if (framework)
        framework->EnableAdmin(main && main->property("evkloggedinisadmin").toBool());

    bool numeric = false;
    const int daysLeft = int(ReplyRow("daysleft").toDouble(&numeric));
    const bool mustChangePassword = !numeric || daysLeft <= 0;
    if (SwitchLanguage(main, mustChangePassword))
        return;

    if (EVKArgs::HasNamedArg(theRequestArgs, QStringLiteral("autologinas"))) {
        if (framework)
            framework->HideLoginScreen();
        else
            EVKShowLoginScreenOverload(_EVKGetMainWindow(main), true);
    }
    // The session's other requests finish first; a foreground action on the request thread
    // cannot wait for them, since that thread runs them.
    if (EVKIsPrimaryThread()) {
        while (!EVKRequest::IsSessionIdle(theSessionIndex))
            QCoreApplication::processEvents(QEventLoop::AllEvents, kPumpMs);
    }
    if (main)
        main->setProperty("unsecured", EVKArgs::HasNamedArg(theReplyArgs, QStringLiteral("unsecured")));
    EVKLoggedIn(main, theRequestArgs, theReply);
    ShowLoggedIn(main, framework, mustChangePassword);
}

QString EVKLoginRequest::ReplyRow(const char* name) const
{
    return EVKArgs::NamedScalarArgFromVector(theReplyArgs, QString::fromLatin1(name));
}

void EVKLoginRequest::StoreLoginProperties(QObject* main) const
{
    if (!main)
        return;
    main->setProperty("evkloggedinfullname", ReplyRow("full_name"));
    main->setProperty("evkloggedinname", ReplyRow("name"));
    main->setProperty("evkloggedindbid", ReplyRow("user_id"));
    main->setProperty("evkserverversion", ReplyRow("ver"));
    main->setProperty("evkloggedinisadmin",
                      EVKArgs::NamedArg(theReplyArgs, QStringLiteral("isadmin"), true).toLower() == QLatin1String("y"));
    main->setProperty("tzoffsetmins", EVKArgs::NamedArg(theReplyArgs, QStringLiteral("tzoffsetmins"), false));
    main->setProperty("evkpermitreports", ReplyRow("permit_reports"));
    if (EVKArgs::HasNamedArg(theReplyArgs, QStringLiteral("computer_id")))
        main->setProperty("evkloggedincomputerid", EVKArgs::NamedArg(theReplyArgs, QStringLiteral("computer_id"), true));
}

void EVKLoginRequest::ShowDatabaseName() const
{
    if (EVKStatusBar* strip = EVKRequest::theEVKStatusBar[theSessionIndex]) {
        strip->theDBNameLabel->setText(EVKArgs::NamedArg(theReplyArgs, QStringLiteral("dbname"), true) + QLatin1Char('@')
                                       + EVKArgs::NamedArg(theReplyArgs, QStringLiteral("servername"), true).toLower());
    }
}

// A user whose language differs from this program's gets it, and the main window closes so that
// the program starts again in it. True when that happened.
bool EVKLoginRequest::SwitchLanguage(QObject* main, bool mustChangePassword)
{
    std::vector<QString> languages;
    EVKArgs::NamedArg(theReplyArgs, QStringLiteral("current_language"), languages);
    gChangingLanguage = false;
    const QString current = EVKSettings::GetUserSetting(QStringLiteral("current_language"), QStringLiteral("en"));
    if (languages.empty() || languages.front().toLower() == current.toLower())
        return false;
    EVKSettings::SetUserSetting(QStringLiteral("current_language"), languages.front());
    gChangingLanguage = true;
    if (theLoginDialog)
        theLoginDialog->_accept();
    if (mustChangePassword)
        gChangePasswordAfterLanguageChange = true;
    if (QMainWindow* window = _EVKGetMainWindow(main))
        window->close();
    return true;
}

// The window's title names the user; the content replaces the login screen.
void EVKLoginRequest::ShowLoggedIn(QObject* main, EVKMainWindow* framework, bool mustChangePassword)
{
    if (QMainWindow* window = _EVKGetMainWindow(main)) {
        QString title = evkProgramCaption + QString::fromUtf8(::tr("  --  User: ")) + ReplyRow("full_name");
        if (EVKInstalledBuildLevel() != QLatin1String("000"))
            title += QStringLiteral(" (") + EVKInstalledBuildLevelName() + QLatin1Char(')');
        window->setWindowTitle(title);
    }
    if (framework) {
        framework->optionsChange_PasswordAction->setEnabled(true);
        framework->ShowCorrectScreen();
    }
    if (theLoginDialog) {
        theLoginDialog->SetMustChangePassword(mustChangePassword);
        theLoginDialog->_accept();
    }
    if (gChangePasswordAfterLanguageChange) {
        gChangePasswordAfterLanguageChange = false;
        EnterCHPMode(main);
    }
}

QString EVKGetUserName(QObject* object)
{
    const QObject* main = EVKGetMainObject(object);
    return main ? main->property("evkloggedinfullname").toString() : QString();
}
