#pragma once

// The framework's modal dialog in which the logged-in user changes the password. Only the login
// request builds it: for the main window's change-password command, and after a login whose
// password has expired (the old password then filled in). Old and new password go to the server
// as the same salted digests the login sends (EVKLoginPasswordDigest); the server decides whether
// the old one is right.

#include "evk/client/ui_changepassworddlg.h"

#include <QDialog>

class ChangePasswordDlg : public QDialog, public Ui::ChangePasswordDlg
{
    Q_OBJECT
public:
    explicit ChangePasswordDlg(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~ChangePasswordDlg() override;

    virtual void init();
    // What the destructor does: theCHPDialog is cleared.
    virtual void destroy();
    // Ends the dialog as accepted.
    virtual void _accept();

public slots:
    // The button is enabled when new password and confirmation are typed, equal, and differ from
    // the old password.
    virtual void OnChange();
    virtual void OnLogin();
    virtual void languageChange();

protected:
    // Closing the dialog ends the program.
    void closeEvent(QCloseEvent* event) override;
};

// The change-password dialog that exists, or null.
extern ChangePasswordDlg* theCHPDialog;
