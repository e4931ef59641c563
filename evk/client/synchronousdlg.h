#pragma once

// A small frameless "Synchronizing..." panel that is at the same time the blocking call of one
// call made for a window. SynchronousObj::Exec recognises it: the panel owns the request, so a
// failure is reported to the user, and on the primary thread the wait keeps processing events.
// Its cancel button aborts the running request and ends the call with "Cancelled by user".
//
//   SynchronousDlg call(QString(), owner);
//   call.theMsgType = EVKMessageType(eMsgDBObject);
//   call.theArgs = ...;
//   if (call.Exec()) ... call.theReply ...

#include "evk/client/synchronousobj.h"

#include "evk/client/ui_synchronousdlg.h"

#include <QDialog>

class SynchronousDlg : public QDialog, public SynchronousObj, public Ui::SynchronousDlg
{
    Q_OBJECT
public:
    // Parented to the owner's main window and placed in its bottom-right corner, when the owner's
    // main object is a main window.
    SynchronousDlg(const QString& target, QObject* owner);
    ~SynchronousDlg() override;

    // Not part of the panel's use: the call is driven by SynchronousObj::Exec. Stops the program.
    int exec() override;

    // Stores the outcome as SynchronousObj::Epilog does, then closes the panel.
    virtual void Epilog(const EVKError& error, const EVKParsedArgs& reply);

public slots:
    // Sends the call through a synchronous request owned by the panel.
    virtual void OnCommand();
    // Aborts the running request and ends the call with "Cancelled by user".
    virtual void OnCancel();
    virtual void languageChange();
};
