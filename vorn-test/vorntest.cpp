/*
 * Runs the test tool's main window, which feeds one paint widget from either the driver or a TUIO
 * client and moves that widget between a full page and a bare full-screen page. The constructor
 * ticks the actions from the command line, has updateInterface apply them and then starts the
 * driver link. For a device test it leaves the window hidden until the driver connects or a timer
 * runs out. Requests for full screen change only the window's state; changeEvent then swaps the
 * pages to match.
 */
#include "vorn-test/vorntest.h"

#include "vorn-test/driverlink.h"
#include "vorn-test/logwindow.h"
#include "vorn-test/qtpaintwidget.h"
#include "vorn-test/testutilities.h"
#include "vorn-test/tuiopainter.h"

#include "appkit/tuioclient/tuioclient.h"

#include "ui_vorntest.h"

#include <QActionGroup>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

// The form's icon lives in this library's resources, which a static library must register.
static void initialiseResources()
{
    // The macro declares a global function, so it cannot be used inside a namespace; this is why
    // the wrapper stands outside vorntest.
    Q_INIT_RESOURCE(vorntest);
}

namespace vorntest {

namespace {
// Shared by the whole process and read when a client is created, so a new port takes effect with
// the next client.
int theTuioPort = VORNTest::kDefaultTuioPort;
}

VORNTest::VORNTest(const CommandLineArguments& arguments, QWidget* parent) : QMainWindow(parent), ui(new Ui_VORNTest)
{
    // Has to come before setupUi, which loads the form's icon.
    initialiseResources();
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    ui->setupUi(this);
    ui->stackedWidget->setCurrentWidget(ui->fullUIPage);
    ui->scaledRadioButton->setChecked(true);
    ui->paintWidget->setRenderScaled(true);
    scaledBeforeTUIO = true;

    auto* sources = new QActionGroup(this);
    sources->setExclusive(true);
    sources->addAction(ui->actionVORNInterface);
    sources->addAction(ui->actionTUIOInterface);
    // triggered() reports the user's choice but not setChecked(), so the constructor calls
    // updateInterface itself after ticking the actions. The toggled() connections below do react
    // to setChecked(), which is how the mouse argument reaches the paint widget.
    connect(sources, &QActionGroup::triggered, this, &VORNTest::updateInterface);
    connect(ui->actionRenderMouseEvents, &QAction::toggled, ui->paintWidget, &QtPaintWidget::setShowMouseEvents);
    connect(ui->actionRenderQtTouchEvents, &QAction::toggled, ui->paintWidget, &QtPaintWidget::setShowQtTouchEvents);

    deviceToTest = arguments.deviceHandle;
    ui->actionVORNInterface->setChecked(arguments.driverEvents);
    // The group is exclusive, so when both arguments are set, this later tick wins and the tool
    // starts with TUIO.
    ui->actionTUIOInterface->setChecked(arguments.tuioEvents);
    ui->actionRenderMouseEvents->setChecked(arguments.mouseEvents);

    updateInterface();
    vornInitialize(this, ui->paintWidget);

    if (deviceToTest != 0) {
        fullScreenFallbackTimer = new QTimer(this);
        fullScreenFallbackTimer->setSingleShot(true);
        fullScreenFallbackTimer->setTimerType(Qt::PreciseTimer);
        fullScreenFallbackTimer->setInterval(kFullScreenFallbackMs);
        connect(fullScreenFallbackTimer, &QTimer::timeout, this, &VORNTest::showWindowWhenOpeningFullScreenFails);
        fullScreenFallbackTimer->start();
    } else {
        show();
    }
}

VORNTest::~VORNTest()
{
    // Both sources hold the paint widget, so they are shut down here, while the window's child
    // widgets still exist.
    vornDeinitialize();
    destroyTUIOClientAndListener();
}

void VORNTest::setTuioPort(int port)
{
    theTuioPort = port;
}

int VORNTest::tuioPort()
{
    return theTuioPort;
}

QtPaintWidget* VORNTest::paintWidget() const
{
    return ui->paintWidget;
}

bool VORNTest::isShowingFullGUI() const
{
    return ui->stackedWidget->currentWidget() == ui->fullUIPage;
}

bool VORNTest::isShowingOnlyPaintWidget() const
{
    return ui->stackedWidget->currentWidget() == ui->fullScreenPage;
}

void VORNTest::onVORNConnected()
{
    // After the fallback has run, the value is 0, so a late connection neither moves the window
    // nor makes it full screen.
    if (deviceToTest < 1)
        return;
    // The low byte of the handle is the device number: 0x0103 asks for device 3.
    const QRect screen = vornGetDeviceScreenGeometry(static_cast<unsigned char>(deviceToTest & 0xff));
    // Full screen opens on the screen the window is on, so the move comes first and the switch
    // waits for a later pass of the event loop. With this as context, the calls are dropped if the
    // window is destroyed before then.
    QTimer::singleShot(0, this, [this, screen] {
        move(screen.left() + 50, screen.top() + 50);
        QTimer::singleShot(0, this, &VORNTest::toggleFullScreen);
    });
    endDeviceTestWait();
}

void VORNTest::showWindowWhenOpeningFullScreenFails()
{
    endDeviceTestWait();
    show();
}

void VORNTest::endDeviceTestWait()
{
    deviceToTest = 0;
    if (fullScreenFallbackTimer) {
        // This can run inside the timer's own timeout signal, so the timer is deleted later rather
        // than at once. The null pointer makes a further call harmless.
        fullScreenFallbackTimer->stop();
        fullScreenFallbackTimer->deleteLater();
        fullScreenFallbackTimer = nullptr;
    }
}

void VORNTest::on_actionLogWindow_triggered()
{
    showLogWindow(this);
}

void VORNTest::on_buttonBox_rejected()
{
    QCoreApplication::quit();
}

void VORNTest::on_clearButton_clicked()
{
    ui->paintWidget->clear();
}

void VORNTest::on_clearFullScreenButton_clicked()
{
    ui->paintWidget->clear();
}

void VORNTest::on_actionEnableMouse_triggered(bool checked)
{
    if (!checked) {
        const QMessageBox::StandardButton answer = QMessageBox::question(
            this, tr("Disable Mouse Port Interface?"),
            tr("Are you sure you want to disable touches from producing mouse events? You will need another pointing "
               "device other than your touch device to control the system."),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
        // The action has already lost its tick by now, so any answer but Yes puts it back.
        // setChecked() does not emit triggered(), so this slot is not entered again.
        if (answer != QMessageBox::Yes) {
            ui->actionEnableMouse->setChecked(true);
            return;
        }
    }
    vornSetMousePortEnabled(checked);
}

void VORNTest::on_fullScreenButton_clicked()
{
    if (!isFullScreen())
        toggleFullScreen();
}

void VORNTest::on_exitFullScreenButton_clicked()
{
    if (isFullScreen())
        toggleFullScreen();
}

void VORNTest::on_actionToggleFullScreen_triggered()
{
    toggleFullScreen();
}

void VORNTest::toggleFullScreen()
{
    if (isFullScreen())
        showNormal();
    else
        showFullScreen();
}

void VORNTest::on_scaledButtonGroup_buttonClicked(QAbstractButton* button)
{
    // Clicks alone arrive here; updateInterface, which sets the buttons from code, therefore calls
    // setRenderScaled itself.
    ui->paintWidget->setRenderScaled(button == ui->scaledRadioButton);
}

void VORNTest::updateInterface()
{
    if (ui->actionVORNInterface->isChecked()) {
        // The TUIO contacts are lifted before driver events are turned on.
        destroyTUIOClientAndListener();
        vornSetRenderVORNEvents(true);
        ui->touchesLabel->setText(tr("VORN touches:"));
        ui->scaledRadioButton->setEnabled(true);
        ui->nonscaledRadioButton->setEnabled(true);
        if (scaledBeforeTUIO)
            ui->scaledRadioButton->setChecked(true);
        else
            ui->nonscaledRadioButton->setChecked(true);
        ui->paintWidget->setRenderScaled(scaledBeforeTUIO);
        return;
    }
    createTUIOClientAndListener();
    vornSetRenderVORNEvents(false);
    ui->touchesLabel->setText(tr("TUIO touches:"));
    // Chosen again while in TUIO mode, the forced choice is not the user's: keep the one from before.
    if (ui->scaledRadioButton->isEnabled())
        scaledBeforeTUIO = ui->scaledRadioButton->isChecked();
    ui->scaledRadioButton->setChecked(true);
    // The disabled button also marks TUIO mode for the check above, so it is disabled only after
    // the choice has been saved. A user who had chosen the unscaled mode has false stored here,
    // and returning to the driver brings that mode back.
    ui->scaledRadioButton->setEnabled(false);
    ui->nonscaledRadioButton->setEnabled(false);
    ui->paintWidget->setRenderScaled(true);
}

void VORNTest::createTUIOClientAndListener()
{
    // The old client has to give up its UDP port before a new one can listen on the same port.
    destroyTUIOClientAndListener();
    tuioClient.reset(new TUIO::TuioClient(theTuioPort));
    // The painter registers before the client connects, so it misses no early cursor.
    tuioPainter.reset(new TuioPainter(tuioClient.get(), ui->paintWidget));
    tuioClient->connect();
    if (!tuioClient->isConnected())
        qWarning("Cannot receive TUIO on UDP port %d: %s", theTuioPort, tuioClient->lastError().c_str());
}

void VORNTest::destroyTUIOClientAndListener()
{
    // The client stops receiving first: a cursor added after the lift below would stay drawn.
    if (tuioClient)
        tuioClient->disconnect();
    // The painter goes before the client, because its destructor unregisters from it.
    if (tuioPainter) {
        tuioPainter->removeAllRenderedTuioCursors();
        tuioPainter.reset();
    }
    tuioClient.reset();
}

void VORNTest::changeEvent(QEvent* event)
{
    if (event->type() != QEvent::WindowStateChange) {
        QMainWindow::changeEvent(event);
        return;
    }
    // The state is compared with the page shown, so a change that leaves them in step, such as
    // minimising, swaps nothing. This also covers full screen entered or left through the window
    // system.
    if (isFullScreen() && isShowingFullGUI())
        showOnlyPaintWidgetWithGrid();
    else if (!isFullScreen() && isShowingOnlyPaintWidget())
        showFullGUI();
}

void VORNTest::keyPressEvent(QKeyEvent* event)
{
    // The modifiers must match exactly, so Ctrl+Shift+F goes on to the base class. Escape is
    // consumed even when the window is not in full screen.
    if (event->key() == Qt::Key_F && event->modifiers() == Qt::ControlModifier) {
        toggleFullScreen();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        if (isFullScreen())
            toggleFullScreen();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void VORNTest::showOnlyPaintWidgetWithGrid()
{
    if (!layoutContainsWidget(ui->fullScreenLayout, ui->paintWidget)) {
        // Adding the widget to this layout takes it out of the other page, so the same canvas and
        // strokes carry over. It spans all four cells and would cover the buttons, hence the
        // restacking below.
        ui->fullScreenLayout->addWidget(ui->paintWidget, 0, 0, 2, 2);
        ui->paintWidget->stackUnder(ui->exitFullScreenButtonContainer);
    }
    ui->paintWidget->setShowGrid(true);
    ui->stackedWidget->setCurrentWidget(ui->fullScreenPage);
    // Only the paint widget and its two buttons show in full screen.
    menuBar()->hide();
}

void VORNTest::showFullGUI()
{
    // Takes the same widget back from the full-screen page; the check skips this when it is
    // already here.
    if (!layoutContainsWidget(ui->frameLayout, ui->paintWidget))
        ui->frameLayout->addWidget(ui->paintWidget, 0, 0);
    ui->paintWidget->setShowGrid(false);
    ui->stackedWidget->setCurrentWidget(ui->fullUIPage);
    menuBar()->show();
}

} // namespace vorntest
