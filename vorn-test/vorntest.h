#pragma once

#include "vorn-test/commandline.h"

#include <QMainWindow>

#include <memory>

class QAbstractButton;
class QTimer;
class Ui_VORNTest;

namespace TUIO {
class TuioClient;
}

namespace vorntest {

class QtPaintWidget;
class TuioPainter;

// "VORN Test": the paint widget with the source and view controls, framed or full screen with a
// grid; the log window, the mouse-port switch, and the full-screen test of one device.
class VORNTest : public QMainWindow
{
    Q_OBJECT
public:
    // How long a device test waits for the driver before the window is shown normally.
    static constexpr int kFullScreenFallbackMs = 2000;
    static constexpr int kDefaultTuioPort = 3333;

    // Shown at once, or, with a device to test, once the driver connection is up (full screen
    // on the device's monitor) or after kFullScreenFallbackMs (framed).
    explicit VORNTest(const CommandLineArguments& arguments, QWidget* parent = nullptr);
    // Closes the driver link (switching the mouse port back on) and the TUIO client.
    ~VORNTest() override;

    // The UDP port the TUIO client listens on; tests choose a free one first.
    static void setTuioPort(int port);
    static int tuioPort();

    QtPaintWidget* paintWidget() const;
    bool isShowingFullGUI() const;
    bool isShowingOnlyPaintWidget() const;

public slots:
    void onVORNConnected();
    void on_actionLogWindow_triggered();
    void on_buttonBox_rejected();
    void on_clearButton_clicked();
    void on_actionEnableMouse_triggered(bool checked);
    void on_fullScreenButton_clicked();
    void on_exitFullScreenButton_clicked();
    void on_actionToggleFullScreen_triggered();
    void on_clearFullScreenButton_clicked();
    void on_scaledButtonGroup_buttonClicked(QAbstractButton* button);
    void updateInterface();
    void toggleFullScreen();
    void showWindowWhenOpeningFullScreenFails();

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createTUIOClientAndListener();
    void destroyTUIOClientAndListener();
    void showFullGUI();
    void showOnlyPaintWidgetWithGrid();
    void endDeviceTestWait();

    std::unique_ptr<Ui_VORNTest> ui;
    // Only in TUIO mode.
    std::unique_ptr<TUIO::TuioClient> tuioClient;
    std::unique_ptr<TuioPainter> tuioPainter;
    bool scaledBeforeTUIO = true;
    int deviceToTest = 0;
    QTimer* fullScreenFallbackTimer = nullptr;
};

} // namespace vorntest
