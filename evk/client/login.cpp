#include "evk/client/login.h"

#include "evk/client/altkeymonitor.h"
#include "evk/client/changepassworddlg.h"
#include "evk/client/evkloginrequest.h"
#include "evk/client/evkmainwindow.h"
#include "evk/client/evkwaitcursor.h"
#include "evk/client/evkwidgethelpers.h"
#include "evk/client/logindigest.h"
#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkhooks.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evksettings.h"

#include <QCloseEvent>
#include <QDateTime>

Login* theLoginDialog = nullptr;

namespace {
const char* const kNotBlank = "^(?!\\s*$).+";
const int kOneServerHeight = 110;
const int kLoginButtonSize = 42;
}

Login::Login(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , theMustChangePassword(false)
{
    setupUi(this);
    init();
    SetupLineEdit(theUserNameEdit, QString::fromLatin1(kNotBlank));
    SetupLineEdit(thePasswordEdit, QString::fromLatin1(kNotBlank));
}

Login::~Login()
{
    destroy();
}

bool Login::IsActive()
{
    return theLoginDialog != nullptr;
}

void Login::init()
{
    theLoginDialog = this;
    vServerInfo = EVKSettings::theServerInfo.split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (vServerInfo.size() == 3) {
        theServerCombo->hide();
        theServerLabel->hide();
        setFixedHeight(kOneServerHeight);
    }
    OnServerChanged();
    theLoginButton->setIcon(QIcon(QStringLiteral(":/images/Green_Checkmark_32_n_p.png")));
    theLoginButton->setEnabled(false);
    theLoginButton->setFixedSize(kLoginButtonSize, kLoginButtonSize);
    setWindowTitle(EVKGetProgramCaption() + QLatin1Char(' ') + tr("Login"));
    theMustChangePassword = false;
    if (theCHPDialog)
        theCHPDialog->_accept();
    installEventFilter(AltKeyMonitor::Instance());
}

void Login::destroy()
{
    removeEventFilter(AltKeyMonitor::Instance());
    if (theLoginDialog == this)
        theLoginDialog = nullptr;
}

void Login::_accept()
{
    accept();
}

void Login::OnChange()
{
    theLoginButton->setEnabled(!theUserNameEdit->text().isEmpty());
}

void Login::OnLogin()
{
    const QString user = theUserNameEdit->text();
    std::vector<QString> args;
    EVKArgs::MakeArg(args, QStringLiteral("mode"), QStringLiteral("login"));
    EVKArgs::MakeArg(args, QStringLiteral("user"), user);
    EVKArgs::MakeArg(args, QStringLiteral("module"), _EVKGetProgramNameBase());
    EVKArgs::MakeArg(args, QStringLiteral("password"), EVKLoginPasswordDigest(user, thePasswordEdit->text()));
    // What the server's login reads: the typed user, never the system account.
    EVKArgs::MakeArg(args, QStringLiteral("username"), user);
    EVKArgs::MakeArg(args, QStringLiteral("usersamname"), QString());
    EVKArgs::MakeArg(args, QStringLiteral("build_number"),
                     EVKArgs::NamedArg(EVKGetAboutInfo(), QStringLiteral("build_number"), true));
    EVKArgs::MakeArg(args, QStringLiteral("clienttime"), QDateTime::currentDateTime().toString(Qt::ISODate));
    theLoginButton->setEnabled(false);
    EVKWaitCursor::Push(1);
    EVKLoginRequest::Factory(this, args);
}

void Login::OnServerChanged()
{
    const QString server = theServerCombo->currentText(); // a choice of server has no effect yet
    Q_UNUSED(server);
}

void Login::languageChange()
{
    retranslateUi(this);
}

void Login::closeEvent(QCloseEvent* event)
{
    hide();
    event->accept();
    EVKMainWindow::DoExit(this);
}

void LoginDialogChangedUserCallback()
{
    if (theLoginDialog)
        theLoginDialog->_accept();
}
