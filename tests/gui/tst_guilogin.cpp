// The login of a program of application type 1 with login switched on, against a framework
// server in the same process: the login dialog that the main window's initialisation opens, the
// change-password dialog, the digests they send, the main object's decision table, and the
// dialogs' own rules.

#include "guidispatcher.h"
#include "guitest.h"
#include "serverfixture.h"
#include "testframework.h"
#include "testhooks.h"

#include "evk/client/changepassworddlg.h"
#include "evk/client/evkloginrequest.h"
#include "evk/client/evkmainobject.h"
#include "evk/client/evkmainwindow.h"
#include "evk/client/evknavigation.h"
#include "evk/client/evkrequest.h"
#include "evk/client/evkwaitcursor.h"
#include "evk/client/evkwidgethelpers.h"
#include "evk/client/login.h"
#include "evk/client/logindigest.h"
#include "evk/client/msgbox.h"
#include "evk/evkcomms/clientsocket.h"
#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evkmessagetype.h"
#include "evk/evkcommon/evksettings.h"

#include <QCryptographicHash>
#include <QMenuBar>
#include <QStatusBar>
#include <QtTest>

namespace {
using guitest::LoopEnd;

struct FirstLogin
{
    bool dialogSeen = false;
    bool loginScreenShown = false; // menus hidden while the dialog was up
    QString title;
    bool nameOnlyEnablesTheButton = false;
} theFirstLogin;

int theFirstPageLoads = 0;

// Types into the open login dialog and presses its button.
void typeLogin(const QString& name, const QString& password)
{
    Login* dialog = theLoginDialog;
    dialog->theUserNameEdit->setText(name);
    dialog->thePasswordEdit->setText(password);
    dialog->theLoginButton->click();
}

void typeChange(const QString& oldPassword, const QString& newPassword)
{
    ChangePasswordDlg* dialog = theCHPDialog;
    if (!oldPassword.isNull())
        dialog->theOldPasswordEdit->setText(oldPassword);
    dialog->theNewPasswordEdit->setText(newPassword);
    dialog->theConfirmPasswordEdit->setText(newPassword);
    dialog->theChangeButton->click();
}

bool noDialog()
{
    return !theLoginDialog && !theCHPDialog && EVKRequest::IsSessionIdle(0);
}

QString loginProperty(const char* name)
{
    return theEVKMainObject->property(name).toString();
}

// The arguments of the last login command the server received.
EVKParsedArgs lastLoginArgs()
{
    EVKParsedArgs last;
    for (const GuiDispatcher::Command& command : GuiDispatcher::Commands()) {
        if (command.type == eMsgLogin)
            last = command.args;
    }
    return last;
}
}

class TestGuiLogin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { ServerFixture::stop(); }
    void init();
    void cleanup() { guitest::cancelPending(); }

    void theFirstLoginThroughTheDialog();
    void theDialogSendsADigestNeverThePassword();
    void digestsOfOneFunction();
    void decisionTableWithLoginOn();
    void aSavedLoginLogsInAgainWithoutDialog();
    void changePasswordThenLogInWithTheNewOne();
    void aWrongOldPasswordIsRefused();
    void anExpiredPasswordAsksForANewOne();
    void aWrongPasswordEndsTheProgram();
    void rejectingTheDialogEndsTheProgram();
    void loginDialogRules();
    void changePasswordButtonRules_data();
    void changePasswordButtonRules();

private:
    EVKMainWindow* theWindow = nullptr;
};

void TestGuiLogin::initTestCase()
{
    EVKAddRHSLoader("UserList", [](QWidget*, const std::vector<QString>&) { ++theFirstPageLoads; });
    // The main window's initialisation opens the login dialog: answered once connected.
    guitest::when([] { return Login::IsActive() && EVKRequest::theConnected; },
                  [] {
                      QMainWindow* window = _EVKGetMainWindow1();
                      theFirstLogin.dialogSeen = true;
                      theFirstLogin.loginScreenShown = !window->menuBar()->isVisible() && !window->statusBar()->isVisible();
                      theFirstLogin.title = theLoginDialog->windowTitle();
                      theLoginDialog->thePasswordEdit->setText("secret");
                      const bool withoutName = theLoginDialog->theLoginButton->isEnabled();
                      theLoginDialog->theUserNameEdit->setText("ann");
                      theFirstLogin.nameOnlyEnablesTheButton = !withoutName && theLoginDialog->theLoginButton->isEnabled();
                      ServerFixture::addUser("ann", EVKLoginPasswordDigest("ann", "secret"));
                      theLoginDialog->theLoginButton->click();
                  });
    guitest::startWindowProgramWithServer(true);
    theWindow = qobject_cast<EVKMainWindow*>(theEVKMainObject);
    QVERIFY(theWindow);
    msgboxtestmode = true;
}

void TestGuiLogin::init()
{
    QTRY_VERIFY(noDialog());
    msgboxtesttext.clear();
}

void TestGuiLogin::theFirstLoginThroughTheDialog()
{
    QTRY_COMPARE(loginProperty("evkloggedinname"), QString("ann"));
    QVERIFY(theFirstLogin.dialogSeen);
    QVERIFY(theFirstLogin.loginScreenShown);
    QCOMPARE(theFirstLogin.title, EVKGetProgramCaption() + " Login");
    QVERIFY(theFirstLogin.nameOnlyEnablesTheButton);
    QCOMPARE(loginProperty("evkloggedinfullname"), QString("ANN"));
    QVERIFY(!loginProperty("evkloggedindbid").isEmpty());
    // The login screen is left and the first page loaded.
    QTRY_VERIFY(theWindow->menuBar()->isVisible());
    QVERIFY(theWindow->statusBar()->isVisible());
    QCOMPARE(theFirstPageLoads, 1);
    QVERIFY(theWindow->windowTitle().startsWith("VORN Client  --  User: ANN"));
    QVERIFY(!Login::IsActive());
    QCOMPARE(EVKWaitCursor::theStackCount, 0);
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestGuiLogin::theDialogSendsADigestNeverThePassword()
{
    const EVKParsedArgs sent = lastLoginArgs();
    QCOMPARE(sent.NamedScalar("mode", true), QString("login"));
    QCOMPARE(sent.NamedScalar("user", true), QString("ann"));
    QCOMPARE(sent.NamedScalar("username", true), QString("ann"));
    QVERIFY(sent.HasNamedArg("usersamname") && sent.NamedScalar("usersamname", true).isEmpty());
    QVERIFY(sent.HasNamedArg("build_number"));
    QVERIFY(!sent.NamedScalar("clienttime", true).isEmpty());
    QCOMPARE(sent.NamedScalar("module", true), _EVKGetProgramNameBase());
    QCOMPARE(sent.NamedScalar("password", true), EVKLoginPasswordDigest("ann", "secret"));
    std::vector<QString> items;
    EVKArgs::FromByteArray(sent.Raw(), items);
    for (const QString& item : items)
        QVERIFY2(!item.contains("secret"), qPrintable(item));
}

void TestGuiLogin::digestsOfOneFunction()
{
    const QString digest = EVKLoginPasswordDigest("ann", "pw€1");
    const QByteArray bytes = QStringLiteral("ann~##@+=-;:pw€1").toUtf8();
    QCOMPARE(digest, QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()));
    QCOMPARE(digest.size(), 40);
    QCOMPARE(digest, digest.toLower());
    // Characters outside Latin-1 keep their difference.
    QVERIFY(digest != EVKLoginPasswordDigest("ann", "pw₤1"));
    QVERIFY(digest != EVKLoginPasswordDigest("anm", "pw€1"));
    QVERIFY(digest != EVKLoginPasswordDigest("ann", "pw€2"));
}

void TestGuiLogin::decisionTableWithLoginOn()
{
    // An automatic login name: the login screen only, the client socket logs in by itself.
    ClientSocket::theAutoLoginAs = "someone";
    EVKMainWindow framework;
    framework.show();
    QVERIFY(!framework.menuBar()->isVisible());
    QMainWindow other;
    other.setObjectName("other");
    guitest::loginScreenCalls().clear();
    EVKMainObjectInit(&other);
    QCOMPARE(guitest::loginScreenCalls(), QString("other:1;"));
    ClientSocket::theAutoLoginAs.clear();
    QVERIFY(EVKRequest::IsSessionIdle(0)); // no login started
}

void TestGuiLogin::aSavedLoginLogsInAgainWithoutDialog()
{
    // Another main window enters login mode: its hook shows and hides the login screen, and the
    // session's saved reply logs it in without a dialog.
    QMainWindow other;
    other.setObjectName("other");
    guitest::loginScreenCalls().clear();
    bool dialogShown = false;
    guitest::when([] { return Login::IsActive(); }, [&dialogShown] { dialogShown = true; }, 2000);
    EVKMainObjectInit(&other);
    QTRY_COMPARE(other.property("evkloggedinname").toString(), QString("ann"));
    QTRY_VERIFY(EVKRequest::IsSessionIdle(0));
    QCOMPARE(guitest::loginScreenCalls(), QString("other:1;other:0;"));
    QVERIFY(!dialogShown);
}

void TestGuiLogin::changePasswordThenLogInWithTheNewOne()
{
    theWindow->OnChangePassword();
    guitest::when([] { return theCHPDialog != nullptr; }, [] { typeChange("secret", "better"); });
    QCOMPARE(guitest::runLoop(noDialog), LoopEnd::Done);
    QVERIFY(theWindow->menuBar()->isVisible()); // the login screen is left
    QCOMPARE(msgboxtesttext, QString());

    // A fresh login through the dialog takes the new password.
    EVKLoginRequest::theSavedLoginResult[0].clear();
    theEVKMainObject->setProperty("evkloggedinname", QVariant());
    EVKLoginRequest::EnterLoginMode(theWindow);
    guitest::when([] { return Login::IsActive(); }, [] { typeLogin("ann", "better"); });
    QCOMPARE(guitest::runLoop([] { return noDialog() && !loginProperty("evkloggedinname").isEmpty(); }), LoopEnd::Done);
    QCOMPARE(loginProperty("evkloggedinname"), QString("ann"));
    QCOMPARE(lastLoginArgs().NamedScalar("password", true), EVKLoginPasswordDigest("ann", "better"));
}

void TestGuiLogin::aWrongOldPasswordIsRefused()
{
    theWindow->OnChangePassword();
    guitest::when([] { return theCHPDialog != nullptr; }, [] { typeChange("not it", "another"); });
    // The failure is reported and ends the program's event loop.
    QCOMPARE(guitest::runLoop([] { return false; }), LoopEnd::Quit);
    QCOMPARE(msgboxtesttext, QString("Incorrect password"));
    QVERIFY(!theCHPDialog);
    theWindow->HideLoginScreen();
}

void TestGuiLogin::anExpiredPasswordAsksForANewOne()
{
    ServerFixture::addUser("ben", EVKLoginPasswordDigest("ben", "old one"));
    ServerFixture::exec("update evk_user set password_expires = date('NOW') where name = 'ben'");
    EVKLoginRequest::theSavedLoginResult[0].clear();
    EVKLoginRequest::EnterLoginMode(theWindow);
    QString oldShown;
    bool focusInNew = false;
    guitest::when([] { return Login::IsActive(); }, [] { typeLogin("ben", "old one"); });
    guitest::when([] { return theCHPDialog != nullptr; },
                  [&oldShown, &focusInNew] {
                      oldShown = theCHPDialog->theOldPasswordEdit->text();
                      focusInNew = theCHPDialog->focusWidget() == theCHPDialog->theNewPasswordEdit;
                      typeChange(QString(), "new one");
                  });
    QCOMPARE(guitest::runLoop([] { return noDialog() && loginProperty("evkloggedinname") == "ben"; }), LoopEnd::Done);
    QCOMPARE(oldShown, QString("old one"));
    QVERIFY(focusInNew);
    QTRY_VERIFY(theWindow->menuBar()->isVisible());
    // The new password holds: it no longer expires today.
    QCOMPARE(ServerFixture::column("select julianday(password_expires) - julianday(date('NOW')) > 0 as later "
                                   "from evk_user where name = 'ben'",
                                   "later"),
             QStringList{"1"});
}

void TestGuiLogin::aWrongPasswordEndsTheProgram()
{
    EVKLoginRequest::theSavedLoginResult[0].clear();
    EVKLoginRequest::EnterLoginMode(theWindow);
    bool buttonEnabledAgain = false;
    guitest::when([] { return Login::IsActive(); },
                  [&buttonEnabledAgain] {
                      typeLogin("ann", "wrong");
                      guitest::when([] { return guitest::activeModal<MsgBox>() != nullptr; },
                                    [&buttonEnabledAgain] {
                                        buttonEnabledAgain = theLoginDialog && theLoginDialog->theLoginButton->isEnabled();
                                    });
                  });
    QCOMPARE(guitest::runLoop([] { return false; }), LoopEnd::Quit);
    QCOMPARE(msgboxtesttext, QString("Incorrect password"));
    QVERIFY(buttonEnabledAgain);
    QCOMPARE(EVKWaitCursor::theStackCount, 0);
    QVERIFY(!Login::IsActive());
    theWindow->HideLoginScreen();
}

void TestGuiLogin::rejectingTheDialogEndsTheProgram()
{
    for (bool byCloseButton : {false, true}) {
        EVKLoginRequest::EnterLoginMode(theWindow);
        EVKLoginRequest::theSavedLoginResult[0].clear();
        guitest::when([] { return Login::IsActive(); },
                      [byCloseButton] {
                          if (byCloseButton)
                              theLoginDialog->close();
                          else
                              QTest::keyClick(theLoginDialog, Qt::Key_Escape);
                      });
        QCOMPARE(guitest::runLoop([] { return false; }), LoopEnd::Quit);
        QVERIFY(!Login::IsActive());
    }
    theWindow->HideLoginScreen();
}

void TestGuiLogin::loginDialogRules()
{
    EVKSettings::theServerInfo = "vorn.db,127.0.0.1,4146";
    {
        Login dialog(theWindow, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        dialog.show();
        QVERIFY(Login::IsActive());
        QCOMPARE(vServerInfo, (QStringList{"vorn.db", "127.0.0.1", "4146"}));
        QVERIFY(!dialog.theServerCombo->isVisible());
        QVERIFY(!dialog.theServerLabel->isVisible());
        QCOMPARE(dialog.height(), 110);
        QCOMPARE(dialog.minimumHeight(), 110);
        QCOMPARE(dialog.theLoginButton->size(), QSize(42, 42));
        dialog.thePasswordEdit->setText("only a password");
        QVERIFY(!dialog.theLoginButton->isEnabled());
        dialog.theUserNameEdit->setText("x");
        QVERIFY(dialog.theLoginButton->isEnabled());
        dialog.theUserNameEdit->clear();
        QVERIFY(!dialog.theLoginButton->isEnabled());
    }
    QVERIFY(!Login::IsActive());

    // Any other number of values leaves the server row (an empty setting is one empty value).
    EVKSettings::theServerInfo.clear();
    Login dialog(theWindow);
    dialog.show();
    QCOMPARE(vServerInfo, QStringList{QString()});
    QVERIFY(dialog.theServerCombo->isVisible());

    // A login dialog accepts a change-password dialog that is still open.
    ChangePasswordDlg open(theWindow);
    bool accepted = false;
    connect(&open, &QDialog::accepted, [&accepted] { accepted = true; });
    Login second(theWindow);
    QVERIFY(accepted);
}

void TestGuiLogin::changePasswordButtonRules_data()
{
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("a new password, confirmed") << "old" << "new" << "new" << true;
    QTest::newRow("the old password again") << "same" << "same" << "same" << false;
    QTest::newRow("a confirmation one character off") << "old" << "new1" << "new2" << false;
    QTest::newRow("no new password") << "old" << "" << "" << false;
    QTest::newRow("no confirmation") << "old" << "new" << "" << false;
}

void TestGuiLogin::changePasswordButtonRules()
{
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(QString, confirmation);
    QFETCH(bool, enabled);
    ChangePasswordDlg dialog(theWindow);
    QVERIFY(!dialog.theChangeButton->isEnabled());
    QCOMPARE(theCHPDialog, &dialog);
    dialog.theOldPasswordEdit->setText(oldPassword);
    dialog.theNewPasswordEdit->setText(newPassword);
    dialog.theConfirmPasswordEdit->setText(confirmation);
    QCOMPARE(dialog.theChangeButton->isEnabled(), enabled);
    if (enabled) {
        dialog.theOldPasswordEdit->setText(newPassword); // edited to equal the new one
        QVERIFY(!dialog.theChangeButton->isEnabled());
    }
}

QTEST_MAIN(TestGuiLogin)
#include "tst_guilogin.moc"
