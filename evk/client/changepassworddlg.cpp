#include "evk/client/changepassworddlg.h"

#include "evk/client/evkloginrequest.h"
#include "evk/client/evkmainobject.h"
#include "evk/client/evkmainwindow.h"
#include "evk/client/logindigest.h"
#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkidentity.h"

#include <QCloseEvent>

ChangePasswordDlg* theCHPDialog = nullptr;

ChangePasswordDlg::ChangePasswordDlg(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setupUi(this);
    init();
}

ChangePasswordDlg::~ChangePasswordDlg()
{
    destroy();
}

void ChangePasswordDlg::init()
{
    theCHPDialog = this;
    theChangeButton->setEnabled(false);
}

void ChangePasswordDlg::destroy()
{
    if (theCHPDialog == this)
        theCHPDialog = nullptr;
}

void ChangePasswordDlg::_accept()
{
    accept();
}

void ChangePasswordDlg::OnChange()
{
    const QString oldPassword = theOldPasswordEdit->text();
    const QString newPassword = theNewPasswordEdit->text();
    const QString confirmation = theConfirmPasswordEdit->text();
    theChangeButton->setEnabled(!newPassword.isEmpty() && !confirmation.isEmpty() && newPassword != oldPassword
                                && newPassword == confirmation);
}

void ChangePasswordDlg::OnLogin()
{
    QMainWindow* window = _EVKGetMainWindow(this);
    const QString user = window ? window->property("evkloggedinname").toString() : QString();
    std::vector<QString> args;
    EVKArgs::MakeArg(args, QStringLiteral("mode"), QStringLiteral("changepassword"));
    EVKArgs::MakeArg(args, QStringLiteral("userdbid"), window ? window->property("evkloggedindbid").toString() : QString());
    EVKArgs::MakeArg(args, QStringLiteral("oldpassword"), EVKLoginPasswordDigest(user, theOldPasswordEdit->text()));
    EVKArgs::MakeArg(args, QStringLiteral("newpassword"), EVKLoginPasswordDigest(user, theNewPasswordEdit->text()));
    EVKLoginRequest::Factory(this, args);
}

void ChangePasswordDlg::languageChange()
{
    retranslateUi(this);
}

void ChangePasswordDlg::closeEvent(QCloseEvent* event)
{
    hide();
    event->accept();
    EVKMainWindow::DoExit(this);
}
