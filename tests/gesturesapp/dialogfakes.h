#pragma once

// A dialog runner that answers the app's modal dialogs without a user: each dialog is recorded
// (its class, its texts, the width it would open at) and answered with the next preset answer.

#include "appkit/kit/applicationchooser.h"
#include "appkit/kit/dialogrunner.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLayout>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

struct RecordedDialog
{
    QString className;
    QString text;
    QString informativeText;
    QString title;
    QStringList buttons;
    int width = 0;
};

class AnsweringDialogRunner : public vornkit::DialogRunner
{
public:
    QList<int> answers;         // result codes, in order; Rejected when none is left
    QStringList files;          // what a file dialog returns
    QList<RecordedDialog> dialogs;
    std::function<void(QDialog&)> onExec;

    int exec(QDialog& dialog) override
    {
        RecordedDialog record;
        record.className = QString::fromLatin1(dialog.metaObject()->className());
        record.title = dialog.windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            record.text = box->text();
            record.informativeText = box->informativeText();
            for (QAbstractButton* button : box->buttons())
                record.buttons << button->text();
        }
        dialog.adjustSize();
        record.width = dialog.layout() ? dialog.layout()->minimumSize().width() : dialog.width();
        dialogs.append(record);
        if (onExec)
            onExec(dialog);
        return answers.isEmpty() ? int(QDialog::Rejected) : answers.takeFirst();
    }
    QStringList selectedFiles(QFileDialog&) override { return files; }
    QStringList selectedApplications(vornkit::ApplicationChooser&) override { return applications; }
    QStringList applications; // the desktop-file ids an application chooser returns
};
