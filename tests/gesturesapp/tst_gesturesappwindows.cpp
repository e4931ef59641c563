// The gestures app's windows in-process, on a driver of the test's making: the reduced
// preferences window's controls and what they store, the log capture and window, the press ring,
// the pressure calibration dialog on a clock the test drives, the widget helpers, and a
// screenshot of each window.

#include "fakedriver.h"
#include "platformfakes.h"
#include "screenshot.h"

#include "ui_settingswindownoactions.h"

#include "vorn-gestures/app/appgestureshell.h"
#include "vorn-gestures/app/logappender.h"
#include "vorn-gestures/app/logwindow.h"
#include "vorn-gestures/app/pressurecalibrationdialog.h"
#include "vorn-gestures/app/pressvisualizationwindow.h"
#include "vorn-gestures/app/qmainwidget.h"
#include "vorn-gestures/app/settingswindownoactions.h"
#include "vorn-gestures/app/widgethelpers.h"
#include "vorn-gestures/services/preferencecache.h"
#include "appkit/kit/changehistorywindow.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>
#include <qpa/qwindowsysteminterface.h>

#include <thread>

using namespace vorngestures;

namespace {
// Reads the raw text straight from the fake driver for device 0, past the preference cache, so a
// test sees what was really written. The "gesture " prefix is added here, and callers pass the
// rest of the key.
QString stored(const char* name)
{
    return fakedriver::driver().setting(0, QStringLiteral("gesture ") + QLatin1String(name));
}

// Prepares a setting as if it had been there before the window opened. These writes do not show up
// in settingWrites(), which lets a test prepare values and still expect no writes at all.
void store(const char* name, const QString& value)
{
    // The caches are cleared after the write. In the other order a value read in between could be
    // kept, and the window would show the old one.
    fakedriver::setSetting(0, QStringLiteral("gesture ") + QLatin1String(name), value);
    clearCaches();
}

// Ends the text entry of a field as the user would.
void finishEditing(QLineEdit* edit, const QString& text)
{
    // setText() does not emit editingFinished(), so the signal is raised by hand. Setting the text
    // alone would store nothing.
    edit->setText(text);
    emit edit->editingFinished();
}

// Tells whether a window drew anything, by comparing every third pixel of every third row with the
// top left one. A detail between the samples, such as a lone pixel at (1, 1), goes unnoticed. The
// image must not be empty, so the caller checks its size first.
bool nonFlat(const QImage& image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}
} // namespace

// Qt Test runs the private slots in order. A slot ending in _data supplies the rows for the slot
// of the same name, which then runs once per row. The tests share one fake driver, one system log
// and one LogAppender, so those that look at the logs count from where they start.
class TestGesturesAppWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void numberFieldsStoreTheirRule_data();
    void numberFieldsStoreTheirRule();
    void pressurePairsStayInOrder();
    void openingTheWindowWritesNothing();
    void tuioDisplayList_data();
    void tuioDisplayList();
    void checkBoxesEnableTheirFieldsAndStore();
    void pressureGroupsNeedAPressureDevice();
    void theWheelScrollsThePage();

    void logKeepsTheLastThousandMessages();
    void logRoutesByLevel();
    void aBusyLogStillSendsTheMessageOn();

    void ringSizeAndColours_data();
    void ringSizeAndColours();
    void ringNeedsTwoMilliseconds();

    void calibrationStoresAHeldPeak_data();
    void calibrationStoresAHeldPeak();
    void calibrationCountsDownWithoutInput();
    void aSecondCalibrationClosesAtOnce();

    void comboEntriesAndObjectLookups();
    void screenshots();

private:
    AppGestureShell theShell;
    RecordingSystemLog theSystemLog;
    // Holds the address of theSystemLog and so is declared after it: members are destroyed in
    // reverse order, and the guard goes while the log still exists.
    ScopedPlatformFake<SystemLog> theLogGuard{&theSystemLog};
    // The time in milliseconds that calibration dialogs read through setClock(). It moves only
    // when a test assigns it, and init() does not reset it, so a test that depends on time sets
    // its own start.
    qint64 theNow = 0;
    // The device handle and value of each maximum pressure a dialog writes, in order of writing.
    // init() empties it.
    QList<QPair<quint8, int>> theMaxPressures;
};

// Runs once, before the first test. Both lambdas capture this test object, and the clock returns
// theNow at the moment of each call, so a later assignment reaches a dialog that is already open.
void TestGesturesAppWindows::initTestCase()
{
    GestureShell::setInstance(&theShell);
    PressureCalibrationDialog::setClock([this] { return theNow; });
    PressureCalibrationDialog::setMaxPressureWriter(
        [this](quint8 handle, int value) { theMaxPressures.append({handle, value}); });
}

// Runs before every test and every data row. The caches are cleared after the driver's reset, so
// nothing read from the previous row's settings survives into the next window.
void TestGesturesAppWindows::init()
{
    fakedriver::driver().reset();
    clearCaches();
    theMaxPressures.clear();
}

void TestGesturesAppWindows::numberFieldsStoreTheirRule_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("expected");
    // A number outside the field's range falls back to the default and is not moved to the nearest
    // limit: 10 stores 400, not 20.
    QTest::newRow("double tap, below 20") << "doubleTapTimeLineEdit" << "10" << "double tap time" << 400;
    QTest::newRow("double tap, letters") << "doubleTapTimeLineEdit" << "abc" << "double tap time" << 400;
    QTest::newRow("double tap, empty") << "doubleTapTimeLineEdit" << "" << "double tap time" << 400;
    // 4294967295 is one less than 2 to the 32nd and does not fit an int, so it counts as no
    // number. The next row, 2147483647, is the largest that does fit and is kept as typed.
    QTest::newRow("double tap, above an int") << "doubleTapTimeLineEdit" << "4294967295" << "double tap time" << 400;
    QTest::newRow("double tap, largest int") << "doubleTapTimeLineEdit" << "2147483647" << "double tap time"
                                             << 2147483647;
    QTest::newRow("two finger, in range") << "twoFingerDoubleTapTimeLineEdit" << "250" << "two finger double tap time"
                                          << 250;
    // Zero is a valid press time and has to stay apart from text that fails to parse, which would
    // also convert to 0.
    QTest::newRow("press, zero") << "pressTimeLineEdit" << "0" << "press time" << 0;
    QTest::newRow("drag, negative") << "dragPixelThresholdLineEdit" << "-3" << "drag pixel threshold" << 10;
    // Ports end at 65535, so 70000 gives the default 3333.
    QTest::newRow("client port, above the range") << "tuioClientPortLineEdit" << "70000" << "tuio client port" << 3333;
    QTest::newRow("server port") << "tuioServerPortLineEdit" << "4000" << "tuio server port" << 4000;
}

// Each row types a text, then checks the stored number, that settingsChanged came exactly once,
// and that the field shows the stored number and not the typed text after a refresh. For "10" in
// the double tap field, all of them see 400.
void TestGesturesAppWindows::numberFieldsStoreTheirRule()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(int, expected);
    SettingsWindowNoActions window;
    QSignalSpy changed(&window, &SettingsWindow::settingsChanged);
    finishEditing(window.findChild<QLineEdit*>(field), text);
    QCOMPARE(stored(name.toLatin1().constData()), QString::number(expected));
    QCOMPARE(changed.count(), 1);
    window.refreshSettings();
    QCOMPARE(window.findChild<QLineEdit*>(field)->text(), QString::number(expected));
}

// Activation must stay above deactivation, and whichever box the user moves pushes the other one
// to a distance of one percent. The boxes hold percent, while the driver holds fractions of 65536.
void TestGesturesAppWindows::pressurePairsStayInOrder()
{
    SettingsWindowNoActions window;
    Ui::SettingsWindowNoActions* ui = window.form();
    QCOMPARE(ui->forcePressDeactivationPressureSpinBox->value(), 72);
    // 50 is below the deactivation value of 72, which therefore drops to 49. Stored are 50% of
    // 65536, which is 32768, and 0.49 * 65536 = 32112.64, cut to 32112.
    ui->forcePressActivationPressureSpinBox->setValue(50);
    QCOMPARE(ui->forcePressDeactivationPressureSpinBox->value(), 49);
    QCOMPARE(stored("force press activation pressure"), QStringLiteral("32768"));
    QCOMPARE(stored("force press deactivation pressure"), QString::number(int(0.49 * 65536)));

    QCOMPARE(ui->forceDragActivationPressureSpinBox->value(), 85);
    // The other direction: 99 is above the activation value of 85, which rises to 100 and is
    // stored as 65536.
    ui->forceDragDeactivationPressureSpinBox->setValue(99);
    QCOMPARE(ui->forceDragActivationPressureSpinBox->value(), 100);
    QCOMPARE(stored("force drag activation pressure"), QStringLiteral("65536"));
    // Press and drag pair separately.
    QCOMPARE(ui->forcePressActivationPressureSpinBox->value(), 50);
}

void TestGesturesAppWindows::openingTheWindowWritesNothing()
{
    // 55706 of 65536 is shown as 85 percent. Writing 85 percent back would give 0.85 * 65536 =
    // 55705.6, cut to 55705, so a window that stored its own controls while filling them would
    // change the user's value.
    store("force press activation pressure", QStringLiteral("55706"));
    store("gesture detection sensitivity", QStringLiteral("20"));
    store("double tap enabled", QStringLiteral("1"));
    SettingsWindowNoActions window;
    // The spy exists only after the constructor has run, so it covers the refresh. Writes made
    // during construction are caught by the driver's settingWrites() below.
    QSignalSpy changed(&window, &SettingsWindow::settingsChanged);
    window.refreshSettings();
    Ui::SettingsWindowNoActions* ui = window.form();
    QCOMPARE(ui->forcePressActivationPressureSpinBox->value(), 85);
    QCOMPARE(ui->gestureSensitivitySlider->value(), 20);
    QVERIFY(ui->doubleTapTimeLineEdit->isEnabled());
    // Both sides are negated, so this says that the field is enabled exactly when its check box is
    // ticked, whatever the default is.
    QVERIFY(!ui->twoFingerDoubleTapTimeLineEdit->isEnabled() == !ui->twoFingerDoubleTapEnabledCheckBox->isChecked());
    QCOMPARE(fakedriver::driver().settingWrites().size(), 0);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(stored("force press activation pressure"), QStringLiteral("55706"));
}

void TestGesturesAppWindows::tuioDisplayList_data()
{
    QTest::addColumn<QString>("storedDisplay");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("selected");
    // The offscreen desktop has one screen.
    QTest::newRow("nothing stored") << QString() << 1 << 0;
    QTest::newRow("the first") << "0" << 1 << 0;
    // The stored index counts from 0, the labels from 1. A stored display that is not connected
    // now still gets its entry: "1" with one screen lists Display 1 and Display 2 and selects the
    // second, so the user's choice is not lost.
    QTest::newRow("the second") << "1" << 2 << 1;
    QTest::newRow("the third") << "2" << 3 << 2;
    // An index below zero or beyond what the list allows adds no entry and leaves nothing
    // selected, which a combo box reports as index -1.
    QTest::newRow("negative") << "-1" << 1 << -1;
    QTest::newRow("beyond the list") << "32" << 1 << -1;
}

void TestGesturesAppWindows::tuioDisplayList()
{
    QFETCH(QString, storedDisplay);
    QFETCH(int, entries);
    QFETCH(int, selected);
    store("tuio display", storedDisplay);
    SettingsWindowNoActions window;
    QComboBox* box = window.form()->tuioDisplayComboBox;
    QCOMPARE(box->count(), entries);
    QCOMPARE(box->currentIndex(), selected);
    QCOMPARE(box->itemText(entries - 1), QStringLiteral("Display %1").arg(entries));
}

// Uses click(), which toggles the box and emits its signals as a user's click does. Each click has
// to store the new state and enable or disable the dependent fields at once, without a refresh.
void TestGesturesAppWindows::checkBoxesEnableTheirFieldsAndStore()
{
    // Stored as on, so that the first click turns it off and the host and port fields, with their
    // labels, go grey.
    store("resend tuio touches", QStringLiteral("1"));
    SettingsWindowNoActions window;
    Ui::SettingsWindowNoActions* ui = window.form();
    QVERIFY(ui->tuioServerHostLineEdit->isEnabled());
    ui->resendTUIOCheckBox->click();
    QCOMPARE(stored("resend tuio touches"), QStringLiteral("0"));
    for (QWidget* widget : {static_cast<QWidget*>(ui->tuioServerHostLabel), static_cast<QWidget*>(ui->tuioServerHostLineEdit),
                            static_cast<QWidget*>(ui->tuioServerPortLabel), static_cast<QWidget*>(ui->tuioServerPortLineEdit)})
        QVERIFY(!widget->isEnabled());
    ui->forcePressEnabledCheckBox->click();
    QCOMPARE(stored("enable force press"), QStringLiteral("1"));
    QVERIFY(ui->forcePressActivationPressureSpinBox->isEnabled());
    finishEditing(ui->tuioServerHostLineEdit, QString());
    QCOMPARE(stored("tuio server host"), QString(""));
}

void TestGesturesAppWindows::pressureGroupsNeedAPressureDevice()
{
    SettingsWindowNoActions window;
    // isVisible() is false for every child of a window that is not shown. Without show() the three
    // negative checks would pass for nothing, and the last check, on a group that needs no
    // pressure device, proves that the window is up.
    window.show();
    QVERIFY(!window.form()->forcePressCategoryGroupBox->isVisible());
    QVERIFY(!window.form()->forceDragCategoryGroupBox->isVisible());
    QVERIFY(!window.form()->pressureGroupBox->isVisible());
    QVERIFY(window.form()->tuioGroupBox_2->isVisible());
}

void TestGesturesAppWindows::theWheelScrollsThePage()
{
    SettingsWindowNoActions window;
    // Low enough that the page does not fit, which gives the scroll bar a range. The check on its
    // maximum below guards this assumption.
    window.resize(560, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Ui::SettingsWindowNoActions* ui = window.form();
    QScrollBar* bar = ui->scrollArea->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QSlider* slider = ui->gestureSensitivitySlider;
    const int before = slider->value();
    // A wheel turn as the window system delivers it, over the slider.
    const QPoint over = slider->mapTo(&window, QPoint(slider->width() / 2, slider->height() / 2));
    // Sent through the window system interface and not straight to the slider, so Qt finds the
    // widget under the pointer and passes the event on as in real use. An angle of -120 is one
    // notch downwards.
    QWindowSystemInterface::handleWheelEvent(window.windowHandle(), over, window.mapToGlobal(over), QPoint(),
                                             QPoint(0, -120));
    // Delivers the queued event now. Without it the comparison of the slider's value would pass
    // before anything had arrived.
    QWindowSystemInterface::flushWindowSystemEvents();
    QCOMPARE(slider->value(), before);
    QVERIFY(bar->value() > 0);
    QCOMPARE(fakedriver::driver().settingWrites().size(), 0);
}

void TestGesturesAppWindows::logKeepsTheLastThousandMessages()
{
    LogAppender& log = LogAppender::instance();
    // Swallows the debug lines, which would otherwise put more than a thousand messages on
    // standard error.
    log.setStandardErrorSink([](const char*) {});
    for (int i = 1; i <= 1005; ++i)
        log.append(QtDebugMsg, QByteArray("message ").append(QByteArray::number(i)).constData());
    const QStringList lines = log.lines();
    QCOMPARE(lines.size(), 1000);
    // 1005 messages against a limit of 1000 push out the five oldest, so the list starts at
    // message 6. Whatever earlier tests logged is pushed out as well.
    QCOMPARE(lines.first(), QStringLiteral("message 6"));
    QCOMPARE(lines.last(), QStringLiteral("message 1005"));

    // The text ends in a line break, yet the view must hold 1000 blocks with message 1005 as the
    // last: the final break may not become an empty line.
    LogWindow window(nullptr, log.joinedLines() + QLatin1Char('\n'));
    QPlainTextEdit* view = window.textView();
    // Queued, so the view is changed from its own thread's event loop even if another thread logs.
    // The text therefore arrives later, and the check below waits for it with QTRY_COMPARE.
    connect(&log, &LogAppender::appendText, view, &QPlainTextEdit::appendPlainText, Qt::QueuedConnection);
    QCOMPARE(view->document()->blockCount(), 1000);
    QCOMPARE(view->document()->firstBlock().text(), QStringLiteral("message 6"));
    QCOMPARE(view->document()->lastBlock().text(), QStringLiteral("message 1005"));

    // Clears the view only. The appender keeps its list, which still has 1000 entries after the
    // next message, and that message counts as one entry although it has two lines.
    window.findChild<QPushButton*>()->click();
    QVERIFY(view->toPlainText().isEmpty());
    log.append(QtDebugMsg, "two\nlines");
    QTRY_COMPARE(view->toPlainText(), QStringLiteral("two\nlines"));
    QCOMPARE(log.lines().size(), 1000);
    QCOMPARE(log.lines().last(), QStringLiteral("two\nlines"));
    log.setStandardErrorSink(nullptr);
}

void TestGesturesAppWindows::logRoutesByLevel()
{
    QStringList standardError;
    LogAppender& log = LogAppender::instance();
    log.setStandardErrorSink([&standardError](const char* text) { standardError << QString::fromUtf8(text); });
    // The recording log collects over the whole run, so only entries from this position on belong
    // to this test.
    const int before = theSystemLog.entries().size();
    log.append(QtWarningMsg, "a warning");
    log.append(QtDebugMsg, "a debug line");
    log.append(QtCriticalMsg, "a critical one");
    // The sink refers to the local standardError, and the appender outlives this function. The
    // sink has to be taken out before returning, or a later message would write to a list that is
    // gone.
    log.setStandardErrorSink(nullptr);
    const QList<RecordingSystemLog::Entry> entries = theSystemLog.entries().mid(before);
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[0].message, QStringLiteral("a warning"));
    QCOMPARE(entries[1].message, QStringLiteral("a critical one"));
    QCOMPARE(standardError, QStringList{QStringLiteral("a debug line\n")});
    const QStringList expected{QStringLiteral("a warning"), QStringLiteral("a debug line"), QStringLiteral("a critical one")};
    QCOMPARE(log.lines().mid(log.lines().size() - 3), expected);
}

void TestGesturesAppWindows::aBusyLogStillSendsTheMessageOn()
{
    // While one thread appends (here: inside its announcement), another's message goes to the
    // system log but not into the list, with the warning line.
    QStringList standardError;
    // The sink can be called from the test's thread and from the second one, and a QStringList has
    // no locking of its own.
    QMutex sinkMutex;
    LogAppender& log = LogAppender::instance();
    log.setStandardErrorSink([&](const char* text) {
        QMutexLocker lock(&sinkMutex);
        standardError << QString::fromUtf8(text);
    });
    const int before = theSystemLog.entries().size();
    // A direct connection runs the lambda inside append("first"), while that call is still under
    // way, and join() holds it there until the second thread is done. If append() waited for the
    // first call without limit, the two would block each other forever. The comparison with
    // "first" keeps other messages from starting a thread.
    QMetaObject::Connection during = connect(&log, &LogAppender::appendText, &log, [&log](const QString& text) {
        if (text == QLatin1String("first"))
            std::thread([&log] { log.append(QtWarningMsg, "second"); }).join();
    }, Qt::DirectConnection);
    log.append(QtDebugMsg, "first");
    disconnect(during);
    log.setStandardErrorSink(nullptr);
    QCOMPARE(log.lines().last(), QStringLiteral("first"));
    QVERIFY(!log.lines().contains(QStringLiteral("second")));
    // Exactly one new entry, since "first" is a debug message and goes to standard error.
    QCOMPARE(theSystemLog.entries().mid(before).size(), 1);
    QCOMPARE(theSystemLog.entries().last().message, QStringLiteral("second"));
    QVERIFY(standardError.contains(QStringLiteral("WARNING: could not unlock log mutex\n")));
    QCOMPARE(QByteArray("WARNING: could not unlock log mutex\n").size(), 36);
}

void TestGesturesAppWindows::ringSizeAndColours_data()
{
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("unset") << QString() << QColor(56, 120, 190);
    QTest::newRow("red") << "255,0,0" << QColor(255, 0, 0);
    // A colour needs three parts, or the default blue is used. Three parts that are not numbers
    // still count as three, each read as 0, which gives black.
    QTest::newRow("two parts") << "255,0" << QColor(56, 120, 190);
    QTest::newRow("letters") << "a,b,c" << QColor(0, 0, 0);
}

void TestGesturesAppWindows::ringSizeAndColours()
{
    QFETCH(QString, colour);
    QFETCH(QColor, expected);
    // This key has no "gesture " prefix, so store() cannot be used and the caches are cleared
    // separately.
    fakedriver::setSetting(0, QStringLiteral("interactivetouchpencolour"), colour.isEmpty() ? QString() : colour);
    clearCaches();
    PressVisualizationWindow ring;
    QCOMPARE(ring.size(), QSize(132, 132));
    QCOMPARE(ring.ringColour(), expected);
}

void TestGesturesAppWindows::ringNeedsTwoMilliseconds()
{
    PressVisualizationWindow ring;
    QTRY_VERIFY(!ring.isVisible());
    // A duration of 1 ms starts no animation at all, and 2 ms is the shortest that does.
    ring.startVisualization(300, 400, 1);
    QVERIFY(!ring.ringAnimation());
    ring.startVisualization(300, 400, 2);
    QVERIFY(ring.ringAnimation());
    // The window is 132 pixels wide and high, so moving it by 66 puts the ring's centre on the
    // pressed point: for (300, 400) its corner is at (234, 334).
    QCOMPARE(ring.pos(), QPoint(300 - 66, 400 - 66));
    QVERIFY(ring.isVisible());
    // Complete: the ring fades and hides.
    QTRY_VERIFY(ring.fadeAnimation());
    QTRY_VERIFY(!ring.isVisible());
    // A full second leaves ample time to cancel before the ring completes. The checks after it do
    // not wait: cancelling hides the window at once, without a fade.
    ring.startVisualization(10, 10, 1000);
    ring.cancelVisualization();
    QVERIFY(!ring.isVisible());
    QVERIFY(!ring.ringAnimation());
}

void TestGesturesAppWindows::calibrationStoresAHeldPeak_data()
{
    QTest::addColumn<qint64>("holdMs");
    QTest::addColumn<bool>("stores");
    // The two rows stand on either side of the limit: a hold must last longer than 1750 ms, and
    // exactly 1750 is not enough.
    QTest::newRow("1751 ms") << qint64(1751) << true;
    QTest::newRow("1750 ms") << qint64(1750) << false;
}

void TestGesturesAppWindows::calibrationStoresAHeldPeak()
{
    QFETCH(qint64, holdMs);
    QFETCH(bool, stores);
    PressureCalibrationDialog dialog(3);
    QVERIFY(isPressureCalibrationRunning());
    QCOMPARE(pressureCalibrationDevice(), quint8(3));
    theNow = 1000;
    // The clock stands still at 1000 during these readings, so the rises and falls cannot count as
    // a hold, and 900 is left as the highest value.
    for (unsigned long z : {100ul, 400ul, 0ul, 700ul, 650ul, 900ul})
        dialog.receiveVORNPointerDataTypeZ(z);
    dialog.receiveVORNPointerDataTypeZ(900); // the hold starts
    theNow += 251;
    dialog.receiveVORNPointerDataTypeZ(900);
    QCOMPARE(dialog.currentPage(), 1);
    // Set from the start of the hold and not added to the 251 ms already passed: a row of 1751
    // makes it 2751.
    theNow = 1000 + holdMs;
    dialog.receiveVORNPointerDataTypeZ(900);
    QCOMPARE(theMaxPressures.size(), stores ? 1 : 0);
    if (!stores)
        return;
    QCOMPARE(theMaxPressures.first(), qMakePair(quint8(3), 900));
    QCOMPARE(dialog.currentPage(), 2);
    QVERIFY(!dialog.isButtonBoxEnabled());
    // The value is already stored and the dialog is only waiting to close, so even a higher
    // reading may not write a second time.
    dialog.receiveVORNPointerDataTypeZ(2000);
    QCOMPARE(theMaxPressures.size(), 1);
    QSignalSpy finished(&dialog, &QDialog::finished);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 3000);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!isPressureCalibrationRunning());
}

// Calls the timer's callback directly, one call standing for one second. Nothing here runs the
// event loop, so a real timer cannot add ticks between the calls.
void TestGesturesAppWindows::calibrationCountsDownWithoutInput()
{
    PressureCalibrationDialog dialog(0);
    QSignalSpy finished(&dialog, &QDialog::finished);
    for (int tick = 1; tick <= 6; ++tick)
        dialog.timeoutTimerCallback();
    QCOMPARE(dialog.currentPage(), 0);
    // The seventh tick brings up the warning with 5 seconds left, and the twelfth closes the
    // dialog: 12 - 7 = 5.
    dialog.timeoutTimerCallback();
    QCOMPARE(dialog.currentPage(), 3);
    QCOMPARE(dialog.timeoutText(), QStringLiteral("Will close in 5 seconds if no input is received..."));
    // A reading starts the count again.
    dialog.receiveVORNPointerDataTypeZ(0);
    QCOMPARE(dialog.currentPage(), 0);
    // Eleven ticks after the reading may not close the dialog. Had the earlier seven still
    // counted, the fifth of these would have done so.
    for (int tick = 1; tick <= 11; ++tick)
        dialog.timeoutTimerCallback();
    QCOMPARE(finished.count(), 0);
    dialog.timeoutTimerCallback();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(theMaxPressures.isEmpty());
}

// Only one calibration runs at a time. The second dialog closes through the event loop and not in
// its constructor, so the spy attached afterwards still sees it, and its end must leave the first
// one's device and running state alone.
void TestGesturesAppWindows::aSecondCalibrationClosesAtOnce()
{
    PressureCalibrationDialog first(1);
    PressureCalibrationDialog second(2);
    QSignalSpy closed(&second, &QDialog::finished);
    QTRY_COMPARE(closed.count(), 1);
    QCOMPARE(pressureCalibrationDevice(), quint8(1));
    QVERIFY(isPressureCalibrationRunning());
    // Readings reach the running one only, queued from another thread.
    theNow = 0;
    std::thread([] { forwardPressureToCalibration(500); }).join();
    QTRY_COMPARE(first.currentPage(), 0);
    first.reject();
    QVERIFY(!isPressureCalibrationRunning());
}

void TestGesturesAppWindows::comboEntriesAndObjectLookups()
{
    QWidget root;
    auto* box = new QComboBox(&root);
    box->addItems({"a", "b", "c"});
    setComboBoxItemEnabled(box, 2, false);
    // The box has three entries, so index 7 does not exist and the call must do nothing.
    setComboBoxItemEnabled(box, 7, false);
    auto* model = qobject_cast<QStandardItemModel*>(box->model());
    QVERIFY(!model->item(2)->isEnabled());
    QVERIFY(model->item(1)->isEnabled());

    auto* holder = new QWidget(&root);
    auto* first = new QObject(holder);
    first->setObjectName("twin");
    auto* second = new QObject(holder);
    second->setObjectName("twin");
    auto* grandchild = new QObject(first);
    grandchild->setObjectName("deep");
    // The sibling search looks at the parent's direct children and returns the first match in
    // order of creation. "deep" lies one level lower, so only the search through all of the
    // parent's descendants finds it.
    QCOMPARE(findSiblingByObjectName(second, "twin"), first);
    QCOMPARE(findSiblingByObjectName(second, "deep"), nullptr);
    QCOMPARE(findInParentByObjectName(second, "deep"), grandchild);
    // root has no parent to search in, so the result is null although "deep" lies below root
    // itself.
    QCOMPARE(findInParentByObjectName(&root, "deep"), nullptr);
}

void TestGesturesAppWindows::screenshots()
{
    QList<QPair<QWidget*, QString>> windows;
    SettingsWindowNoActions preferences;
    LogAppender::instance().append(QtWarningMsg, "VORN Gestures 2.6.8");
    LogWindow log(nullptr, LogAppender::instance().joinedLines());
    std::unique_ptr<vornkit::ChangeHistoryWindow> historyWindow = makeChangeHistoryWindow();
    vornkit::ChangeHistoryWindow& history = *historyWindow;
    PressureCalibrationDialog calibration(0);
    PressVisualizationWindow ring;
    // Sets the progress by hand. No press is started here, so without it the ring would have no
    // stage to draw.
    ring.setAnimationU(0.9);
    windows << qMakePair<QWidget*, QString>(&preferences, "gestures-preferences")
            << qMakePair<QWidget*, QString>(&log, "gestures-log")
            << qMakePair<QWidget*, QString>(&history, "gestures-change-history")
            << qMakePair<QWidget*, QString>(&calibration, "gestures-pressure-calibration")
            << qMakePair<QWidget*, QString>(&ring, "gestures-press-ring");
    QVERIFY(history.textEdit()->toPlainText().startsWith(QStringLiteral("Release 2.6.8")));
    for (const auto& window : windows) {
        window.first->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.first));
        const QString path = saveScreenshot(*window.first, window.second);
        QVERIFY2(!path.isEmpty(), qPrintable(window.second));
        const QImage image(path);
        // Has to come before nonFlat(), which reads pixel (0, 0) and needs an image that loaded.
        QVERIFY(image.width() >= 100 && image.height() >= 100);
        QVERIFY2(nonFlat(image), qPrintable(window.second));
    }
    // Ends the running calibration explicitly, since the running state is shared by the whole
    // program.
    calibration.reject();
}

QTEST_MAIN(TestGesturesAppWindows)
#include "tst_gesturesappwindows.moc"
