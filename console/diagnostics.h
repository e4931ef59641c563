#pragma once

#include <QDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace Ui {
class Diagnostics;
}

// One diagnostics run, opened from the Status dialog: the system report is collected while the
// "Analyzing" page shows, the user draws two patterns on the touch screens while the driver
// records raw packets and its debug log into a temporary folder, and Done on the second pattern
// packs everything into "vorn_diagnostics.zip" on the desktop. However the dialog closes, the
// driver stops writing into the folder and the folder goes.
class Diagnostics : public QDialog
{
    Q_OBJECT
public:
    explicit Diagnostics(QWidget* parent);
    ~Diagnostics() override;

    // How long the "Analyzing" page shows; tests shorten it.
    static int analysisMs;

    // The folder the driver writes into.
    QString folder() const { return theFolder.path(); }

public slots:
    void OnAnalysisComplete();
    void OnDone();

private:
    std::unique_ptr<Ui::Diagnostics> ui;
    QTemporaryDir theFolder;
    QTimer theAnalysis;
};
