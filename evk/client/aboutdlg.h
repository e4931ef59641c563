#pragma once

// The framework's About box: product name, icon, copyright years and client version from the
// program (EVKGetAboutInfo), and the server's version, fetched from the server as the database
// object "AboutDlg". It shows itself once that answer has arrived and frees itself when closed.
//
//   AboutDlg* about = new AboutDlg(window, {});
//   about->FetchMore(window, {});

#include "evk/client/dbobject.h"

#include "evk/client/ui_aboutdlg.h"

#include <QDialog>

#include <vector>

class AboutDlg : public QDialog, public Ui_AboutDlg, public DBObject
{
    Q_OBJECT
public:
    AboutDlg(QWidget* parent, const std::vector<QString>& args);
    ~AboutDlg() override;

    bool ArgsForFetchMore(std::vector<QString>& args) override;
    // Reads the required "serverversion" and shows the dialog.
    void FetchResult(const std::vector<QString>& args, const EVKParsedArgs& reply) override;
    QString GetObjectName() override;

public slots:
    virtual void languageChange();

private:
    std::vector<QString> theArgs;
};
