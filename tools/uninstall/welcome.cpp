#include "tools/uninstall/welcome.h"
#include "tools/uninstall/uninstallsteps.h"
#include "ui_welcome.h"

#include "platform/useridentity.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>

// The bullet image lives in this library's resources, which a static link drops unless named.
static void initResources()
{
    Q_INIT_RESOURCE(uninstall);
}

namespace {
enum Page { IntroductionPage, UninstallPage, CompletePage };
}

Welcome::Welcome(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui_Welcome>())
    , theStepTimer(new QTimer(this))
    , theCloseTimer(new QTimer(this))
{
    initResources();
    ui->setupUi(this);
    ui->theProgress->setValue(0);
    setCurrentStep(IntroductionPage);

    theStepTimer->setInterval(kStepIntervalMs);
    theStepConnection = connect(theStepTimer, &QTimer::timeout, this, &Welcome::OnTimer);
    theContinueConnection = connect(ui->theContinue, &QPushButton::clicked, this, &Welcome::OnContinue);
    // Closed before Complete the program ends with its last window: no step may run after that.
    connect(this, &QDialog::rejected, this, [this] {
        if (ui->thePages->currentIndex() != CompletePage)
            theStepTimer->stop();
    });
}

Welcome::~Welcome() = default;

void Welcome::setStepInterval(int ms)
{
    theStepTimer->setInterval(ms);
}

void Welcome::setCloseDelay(int ms)
{
    theCloseDelayMs = ms;
}

void Welcome::OnContinue()
{
    if (ui->thePages->currentIndex() != IntroductionPage)
        return;
    if (!UserIdentity::instance().isPrivileged()) {
        QMessageBox::warning(this, windowTitle(), QString::fromUtf8(kNeedsRoot));
        return;
    }
    theStepTimer->start();
    ui->thePages->setCurrentIndex(UninstallPage);
    setCurrentStep(UninstallPage);
    ui->theContinue->setEnabled(false);
    disconnect(theContinueConnection);
}

void Welcome::OnTimer()
{
    const int progress = ui->theProgress->value();
    runCommands(uninstallStep(progress));
    if (progress > 90)
        showComplete();
    // 110 after Complete lies outside the bar's range, which keeps it at 100.
    ui->theProgress->setValue(progress + 10);
}

void Welcome::showComplete()
{
    ui->thePages->setCurrentIndex(CompletePage);
    setCurrentStep(CompletePage);
    ui->theContinue->setEnabled(true);
    ui->theContinue->setText(QStringLiteral("Close"));
    connect(ui->theContinue, &QPushButton::clicked, this, &Welcome::OnClose);
    // The window's close button and Escape reject the dialog.
    theCloseRequest = connect(this, &QDialog::rejected, this, &Welcome::OnClose);
    connect(theCloseTimer, &QTimer::timeout, this, &Welcome::OnClose);
    theCloseTimer->setSingleShot(true);
    theCloseTimer->start(theCloseDelayMs);
    disconnect(theStepConnection);
    theStepTimer->stop();
}

void Welcome::OnClose()
{
    // Whichever of the button, the timer and the window asks first: the others find nothing to do.
    theCloseTimer->stop();
    disconnect(theCloseTimer, nullptr, this, nullptr);
    disconnect(ui->theContinue, nullptr, this, nullptr);
    disconnect(theCloseRequest);
    hide();
    runCommands(finalRemovals());
    QCoreApplication::quit();
}

void Welcome::runCommands(const QList<UninstallCommand>& commands)
{
    for (const UninstallCommand& command : commands) {
        if (!runUninstallCommand(command))
            theSomethingLeft = true;
    }
}

void Welcome::setCurrentStep(int page)
{
    ui->theIntroductionStep->setEnabled(page == IntroductionPage);
    ui->theUninstallStep->setEnabled(page == UninstallPage);
    ui->theCompleteStep->setEnabled(page == CompletePage);
}
