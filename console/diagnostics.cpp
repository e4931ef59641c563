#include "console/diagnostics.h"

#include "ui_diagnostics.h"

#include "appkit/diagnostics/diagnosticsbundle.h"

#include <QDir>
#include <QMessageBox>

int Diagnostics::analysisMs = 15000;

namespace {
enum Page { kAnalyzing, kPattern, kTwoFingers, kFinished };
}

Diagnostics::Diagnostics(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , ui(new Ui::Diagnostics)
    , theAnalysis(this)
{
    ui->setupUi(this);
    ui->label_4->setText(tr("A file vorn_diagnostics.zip has been created on your desktop. ") + QStringLiteral("\n\n")
                         + tr("It was written to %1.").arg(QDir::toNativeSeparators(VornDiagnostics::ArchivePath())));
    ui->btnDone->setEnabled(false);
    ui->stackedWidget->setCurrentIndex(kAnalyzing);
    // Blocks until the report is in the folder; the driver's raw recording and debug log into it
    // go on until the archive is written or the dialog goes.
    VornDiagnostics::RunDiagnostics(theFolder);
    theAnalysis.setObjectName(QStringLiteral("analysis"));
    theAnalysis.setSingleShot(true);
    theAnalysis.setInterval(analysisMs);
    connect(&theAnalysis, &QTimer::timeout, this, &Diagnostics::OnAnalysisComplete);
    theAnalysis.start();
    connect(ui->btnDone, &QPushButton::clicked, this, &Diagnostics::OnDone);
}

Diagnostics::~Diagnostics()
{
    // Also when the user gave up before the end: the driver writes into the folder no more, and
    // another client may record next.
    VornDiagnostics::EndDriverLogging(theFolder);
}

void Diagnostics::OnAnalysisComplete()
{
    ui->stackedWidget->setCurrentIndex(kPattern);
    ui->btnDone->setEnabled(true);
}

void Diagnostics::OnDone()
{
    QStackedWidget& pages = *ui->stackedWidget;
    if (pages.currentIndex() == kFinished) {
        accept();
        return;
    }
    pages.setCurrentIndex(pages.currentIndex() + 1);
    if (pages.currentIndex() != kFinished)
        return;
    QString failure;
    if (!VornDiagnostics::RunDiagnosticsEpilog(theFolder, &failure))
        QMessageBox::information(this, QStringLiteral("VORN"), tr("Failed") + QStringLiteral(": ") + failure, QMessageBox::Ok);
}
