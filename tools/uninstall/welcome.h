#pragma once

#include "tools/uninstall/uninstallcommand.h"

#include <QDialog>
#include <QList>

#include <memory>

class QTimer;
class Ui_Welcome;

// The uninstaller's only window: Introduction, Uninstall (the timed steps behind a progress bar)
// and Complete. The progress bar's value is the step counter.
class Welcome : public QDialog
{
    Q_OBJECT
public:
    // Why a run without root rights stops before its first step.
    static constexpr const char* kNeedsRoot = "VORN Uninstall needs administrator rights (root).";
    static constexpr int kStepIntervalMs = 200;
    static constexpr int kCloseDelayMs = 10000;

    explicit Welcome(QWidget* parent = nullptr);
    ~Welcome() override;

    // Gets administrator rights and starts the installed uninstaller with them and "-auth";
    // returns without waiting for it. False, with the reason printed, when it was not started.
    static bool Authorise();

    // Tests shorten the step tick and the Complete page's close delay.
    void setStepInterval(int ms);
    void setCloseDelay(int ms);

    // Whether a command was refused or failed (see runUninstallCommand): the run then left part of
    // the suite behind, which its exit status must not hide.
    bool somethingLeft() const { return theSomethingLeft; }

public slots:
    // The last removals, then the program quits: from "Close", the close timer, or closing the
    // window on the Complete page.
    void OnClose();
    // Starts the steps; does nothing unless the Introduction page is shown.
    void OnContinue();
    // One tick: runs the step the progress value names and moves the bar on by 10.
    void OnTimer();

private:
    void runCommands(const QList<UninstallCommand>& commands);
    void showComplete();
    void setCurrentStep(int page);

    std::unique_ptr<Ui_Welcome> ui;
    QTimer* theStepTimer;
    QTimer* theCloseTimer;
    int theCloseDelayMs = kCloseDelayMs;
    bool theSomethingLeft = false;
    QMetaObject::Connection theContinueConnection;
    QMetaObject::Connection theStepConnection;
    QMetaObject::Connection theCloseRequest;
};
