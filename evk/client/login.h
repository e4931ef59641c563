#pragma once

// The framework's modal login dialog. Only the login request builds it (mode "showlogindialog");
// it asks for a user name and a password and sends a login request that carries a salted digest
// of the password (EVKLoginPasswordDigest), never the password. The request reports the outcome
// back: it accepts the dialog on success, and sets the must-change-password flag first when the
// password has expired.
//
// The server selector offers the entries of the setting evk/serverinfo (database, host, port per
// server); with exactly one server its row is hidden.

#include "evk/client/ui_login.h"

#include <QDialog>

class Login : public QDialog, public Ui::Login
{
    Q_OBJECT
public:
    explicit Login(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~Login() override;

    // While a login dialog exists.
    static bool IsActive();

    virtual void init();
    // What the destructor does: the Alt-key monitor goes, theLoginDialog is cleared.
    virtual void destroy();
    // Ends the dialog as accepted.
    virtual void _accept();

    bool MustChangePassword() const { return theMustChangePassword; }
    void SetMustChangePassword(bool mustChange) { theMustChangePassword = mustChange; }

public slots:
    // The login button is enabled exactly when a user name is typed.
    virtual void OnChange();
    virtual void OnLogin();
    virtual void OnServerChanged();
    virtual void languageChange();

protected:
    // Closing the dialog ends the program.
    void closeEvent(QCloseEvent* event) override;

private:
    bool theMustChangePassword;
};

// The login dialog that exists, or null.
extern Login* theLoginDialog;

// Accepts the login dialog, if one exists.
void LoginDialogChangedUserCallback();
