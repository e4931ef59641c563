#pragma once

#include "console/cbdialog.h"

#include <QTimer>
#include <QVector>

#include <memory>

class QSpinBox;

namespace Ui {
class Toolbars;
}

// The toolbar areas of each touch device (option word toolbars): lists, adds and deletes them,
// edits each one's position, size, grid, placement and enabled state, starts the calibration
// tool to place one by touch, and shows live which toolbar and cell each finger holds. All of
// its state lives in the device's settings "toolbars.count" and "toolbar.<n>.<field>".
class Toolbars : public CBDialog
{
    Q_OBJECT
public:
    explicit Toolbars(QWidget* parent);
    ~Toolbars() override;

    // Spin box edits are written this long after the last one.
    static constexpr int kUpdateMs = 200;

    void VORNCallback(unsigned long context, _PointerEvent& record) override;

    // Closing, in any way, first writes the edits still waiting for the timer.
    void done(int result) override;

    void BuildToolbarList(const QString& select);
    void DrawToolbar();

public slots:
    void OnSelChangedToolbars();
    void OnAdd();
    void OnDelete();
    void OnSpinbox();
    void OnOffScreen(bool checked);
    void OnSelChangedDevice();
    void OnUpdateTimer();
    void OnCalibrate();
    void OnEnabled(bool checked);

private:
    unsigned char device() const;
    // The selected toolbar's index; -1 when none is selected.
    int toolbar() const;
    void connectControls();
    void fillDevices();
    void setFramesStyle(const QString& style);
    void toolbarTouched(const _PointerEvent& record);
    void toolbarReleased(const _PointerEvent& record);
    void writePendingEdits();

    QTimer updateTimer;
    QVector<QSpinBox*> changedSpinBoxes;
    std::unique_ptr<Ui::Toolbars> ui;
};
