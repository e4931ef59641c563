#pragma once

// The client side of the framework login. Its background action sends the login command to the
// default server; its foreground action applies a successful reply to the session's main object
// (the properties that later requests carry as standard arguments), keeps the reply, switches the
// interface language when the server names another one, and retries a login that failed for want
// of a connection. In a program with a main window it runs the login and change-password dialogs
// (Login, ChangePasswordDlg) and the main window's login screen; a window-less program logs in
// through the client socket's automatic login or its own requests.
//
//   modes: showlogindialog (nothing sent; logs in again from the saved reply),
//          showchangepassworddialog, login, changepassword

#include "evk/client/evkrequest.h"
#include "evk/evkcommon/evkparsedargs.h"

#include <QString>

#include <vector>

class EVKMainWindow;
class QObject;

class EVKLoginRequest : public EVKRequest
{
public:
    EVKLoginRequest(QObject* object, const std::vector<QString>& args);
    ~EVKLoginRequest() override;

    void ForegroundThreadAction() override;
    void BackgroundThreadAction() override;

    // Shows the login screen (the framework main window's, otherwise the program hook
    // EVKShowLoginScreenOverload) and dispatches a showlogindialog request for the object.
    static void EnterLoginMode(QObject* object);
    // The same with showchangepassworddialog.
    static void EnterCHPMode(QObject* object);
    // Makes a request with the arguments and dispatches it.
    static void Factory(QObject* object, const std::vector<QString>& args);
    // The saved parsed reply of the object's session.
    static EVKParsedArgs& ParsedLoginData(QObject* object);

    // The last successful login reply of each session, as items and parsed.
    static std::vector<QString> theSavedLoginResult[2];
    static EVKParsedArgs theParsedLoginResult[2];
    // Login requests in a row that failed with the connection-failure text.
    static int consequetiveFails;
    // How long the foreground waits before it retries such a login.
    static int theRetryWaitMs;

private:
    // The steps of a successful login's reply.
    void ApplyLogin();
    QString ReplyRow(const char* name) const;
    void StoreLoginProperties(QObject* main) const;
    void ShowDatabaseName() const;
    bool SwitchLanguage(QObject* main, bool mustChangePassword);
    void ShowLoggedIn(QObject* main, EVKMainWindow* framework, bool mustChangePassword);
    void SetLoginScreen(bool shown) const;
    void RunLoginDialog();
    bool RunChangePasswordDialog(const QString& oldPassword) const;
};

// True while the main window closes to come back in another language.
extern bool gChangingLanguage;
// Enter change-password mode after the next successful login.
extern bool gChangePasswordAfterLanguageChange;

// The full name of the logged-in user of the object's session (evkloggedinfullname).
QString EVKGetUserName(QObject* object);
