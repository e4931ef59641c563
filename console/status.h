#pragma once

#include "console/cbdialog.h"

#include <QTimer>

#include <memory>

namespace Ui {
class Status;
}

// The driver's devices and their state, refreshed every second (option word status): handle,
// name, monitor, connection or disabled state, serial port and the monitor's display name. From
// it the user runs the diagnostics and deletes devices that are no longer connected.
class Status : public CBDialog
{
    Q_OBJECT
public:
    explicit Status(QWidget* parent);
    ~Status() override;

    static constexpr int kRefreshMs = 1000;

public slots:
    void OnStatus();
    void OnDiagnostics();
    void OnDelete();
    // The menu opens at the pointer; the requested position is not used.
    void OnRightClick(const QPoint& position);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fitColumns();
    void showMessage(const QString& text);

    std::unique_ptr<Ui::Status> theForm;
    QTimer theRefresh;
    bool theFitted = false;
};
