// The dialog base, the notification popup and the notification area: driver records reach a
// dialog on the GUI thread and never after it has gone, the signal of a second start brings it
// forward, messages show by level, slide in at the top right and close, and the notification
// area's button opens its menu.

#include "consolefixture.h"
#include "screenshot.h"

#include "console/cbdialog.h"
#include "console/mymenu.h"
#include "console/notificationarea.h"
#include "console/notifydialog.h"

#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMutex>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QThread>
#include <QScreen>
#include <QtTest>

#include <atomic>

namespace {
// Builds a configuration record for device 0 with the given sub-kind, cut to 16 bits. The tests
// either post it through the driver or hand it straight to a dialog's callback.
_PointerEvent configuration(int subKind)
{
    _PointerEvent event = apitest::record(_EventTypeConfiguration, 0);
    event._pe._configEvent.subKind = quint16(subKind);
    return event;
}

// A dialog that counts its records and tells whether one reached it after it had gone.
class CountingDialog : public CBDialog
{
public:
    // The base class is constructed first; the address joins the live set here, under the mutex
    // that the callback also takes.
    CountingDialog()
        : CBDialog(nullptr, Qt::Dialog)
    {
        QMutexLocker lock(&theMutex);
        theLive.insert(this);
    }
    // The derived destructor runs before the base's, so the address leaves the set while the base
    // part still stands. A record arriving for it afterwards no longer finds it there.
    ~CountingDialog() override
    {
        QMutexLocker lock(&theMutex);
        theLive.remove(this);
    }

    // The context a dialog gets with its records is its own address, so a record meant for another
    // dialog counts as stray just like one for a dialog that has gone. The set is asked before any
    // member is touched, since a gone dialog's members may not be read. The inner block frees the
    // mutex before the base handler runs: a QMutex is not recursive, and a handler that creates or
    // destroys such a dialog would lock it again.
    void VORNCallback(unsigned long context, _PointerEvent& record) override
    {
        {
            QMutexLocker lock(&theMutex);
            if (!theLive.contains(this) || context != reinterpret_cast<unsigned long>(this))
                ++theStray;
        }
        ++theRecords;
        CBDialog::VORNCallback(context, record);
    }

    int records() const { return theRecords; }
    static int stray() { return theStray; }

private:
    // A plain int, as the callback and the tests that read it are expected on the GUI thread. The
    // stray count is atomic and static, so it can be raised from another thread and without a live
    // dialog.
    int theRecords = 0;
    static QMutex theMutex;
    static QSet<const CountingDialog*> theLive;
    static std::atomic<int> theStray;
};

QMutex CountingDialog::theMutex;
QSet<const CountingDialog*> CountingDialog::theLive;
std::atomic<int> CountingDialog::theStray{0};

QLabel* messageLabel(NotifyDialog* dialog)
{
    // Finds the label by its object name. The result is null if the name changes in the form, and
    // the callers use it without a check.
    return dialog->findChild<QLabel*>("label_3");
}

QFrame* panel(NotifyDialog* dialog)
{
    return dialog->findChild<QFrame*>("frame");
}
}

class TestDialogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void recordsReachTheDialog();
    void signalledDialogComesForward();
    void recordsNeverReachAGoneDialog();
    void messagesShowByLevel_data();
    void messagesShowByLevel();
    void popupSlidesInAndCloses();
    void aNewMessageReplacesTheOne_shown();
    void aLongMessageGetsOneLine();
    void notificationArea();

private:
    std::unique_ptr<ConsoleFixture> theFixture;
};

void TestDialogs::initTestCase()
{
    // Registers the compiled-in resources before any dialog is built. Qt needs this explicit call
    // when the resources come from a static library.
    Q_INIT_RESOURCE(daemon);
    theFixture.reset(new ConsoleFixture(QList<int>()));
    QVERIFY2(theFixture->start(), qPrintable(theFixture->error()));
    theFixture->displays.list = {ConsoleFixture::display(1, "Main", QRect(0, 0, 1440, 900), true)};
    // The free area starts 22 pixels below the top of the screen, which is where
    // popupSlidesInAndCloses expects the popup's upper edge.
    theFixture->displays.list[0].availableGeometry = QRect(0, 22, 1440, 878);
}

// Runs after each test function and each data row, also after a failed one. It undoes what they
// share: the minimum level, an open popup and the time a popup stays, which popupSlidesInAndCloses
// shortens to 300 ms.
void TestDialogs::cleanup()
{
    ConsoleFixture::remove(0, "minimum_notify_level");
    if (NotifyDialog::current())
        NotifyDialog::current()->OnClose();
    NotifyDialog::stayMs = 5000;
}

void TestDialogs::recordsReachTheDialog()
{
    CountingDialog first;
    CountingDialog second;
    QVERIFY(theFixture->drain());
    const _PointerEvent record = configuration(_ConfigClientsChanged);
    QCOMPARE(HXApiPostPointerEvent(&record), 1);
    QVERIFY(theFixture->drain());
    // The waiting macro runs the event loop, which lets records queued for the GUI thread arrive.
    // At least one is asked for rather than exactly one, because the driver may send other
    // configuration records too.
    QTRY_VERIFY_WITH_TIMEOUT(first.records() >= 1 && second.records() >= 1, 5000);
    {
        // Going by its context, the first dialog's end leaves the other's records flowing.
        CountingDialog third;
        QVERIFY(theFixture->drain());
    }
    // Read after the third dialog has been destroyed at the end of its block, so a higher count
    // later proves that the second dialog still gets records.
    const int before = second.records();
    QCOMPARE(HXApiPostPointerEvent(&record), 1);
    QTRY_VERIFY_WITH_TIMEOUT(second.records() > before, 5000);
    QCOMPARE(CountingDialog::stray(), 0);
}

void TestDialogs::signalledDialogComesForward()
{
    CountingDialog dialog;
    dialog.show();
    // The spy starts after the dialog is shown, so nothing emitted while showing is counted.
    QSignalSpy focus(&dialog, &CBDialog::sigSetFocus);
    for (int subKind : {_ConfigSettingsChanged, _ConfigDeviceStatus, _ConfigClientsChanged}) {
        _PointerEvent other = configuration(subKind);
        // Called directly, without the driver, with the dialog's own address as context. None of
        // these three sub-kinds may bring it forward.
        dialog.VORNCallback(reinterpret_cast<unsigned long>(&dialog), other);
    }
    QCOMPARE(focus.count(), 0);
    // Through the driver: another process asks for the name this one holds.
    QCOMPARE(HXApiRegisterProgram("dialog-test", 1, 1, 0), 1);
    QVERIFY(theFixture->drain());
    QCOMPARE(HXApiRegisterProgram("dialog-test", 1, 1, 1), 0); // refused, and the holder signalled
    QTRY_COMPARE_WITH_TIMEOUT(focus.count(), 1, 10000);
    QCOMPARE(HXApiRegisterProgram("dialog-test", 0, 0, 0), 1);
}

void TestDialogs::recordsNeverReachAGoneDialog()
{
    // A thread floods this process with configuration records while dialogs come and go.
    std::atomic<bool> flooding{true};
    // The lambda holds the flag by reference, so the flag has to outlive the thread. Clearing it
    // ends the loop, and the wait that follows makes sure the thread is done before the strays are
    // read.
    std::unique_ptr<QThread> flood(QThread::create([&flooding] {
        const _PointerEvent record = configuration(_ConfigClientsChanged);
        while (flooding)
            HXApiPostPointerEvent(&record);
    }));
    flood->start();
    CountingDialog survivor;
    // Of the 150 dialogs, the 15 with i = 0, 10, ... 140 wait for a record. The other 135 get one
    // round of event processing and are destroyed at the end of their pass, while the flood goes
    // on.
    for (int i = 0; i < 150; ++i) {
        auto dialog = std::make_unique<CountingDialog>();
        // Every tenth lives until its records flow; the others go while theirs are on the way.
        if (i % 10 == 0)
            QTRY_VERIFY_WITH_TIMEOUT(dialog->records() > 0, 10000);
        else
            QCoreApplication::processEvents();
    }
    flooding = false;
    flood->wait();
    QVERIFY(theFixture->drain());
    QCOMPARE(CountingDialog::stray(), 0);
    // The dialogs that went took only their own registrations with them.
    const int before = survivor.records();
    const _PointerEvent record = configuration(_ConfigClientsChanged);
    QCOMPARE(HXApiPostPointerEvent(&record), 1);
    QTRY_VERIFY_WITH_TIMEOUT(survivor.records() > before, 5000);
}

void TestDialogs::messagesShowByLevel_data()
{
    // A message shows when its level reaches the minimum, and level 2 shows regardless: with a
    // minimum of 5, level 2 is shown and level 1 is not. Text that is no number counts as 0, so
    // level 0 passes it.
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("shown");

    QTest::newRow("every level by default") << "" << 0 << true;
    QTest::newRow("below the minimum") << "1" << 0 << false;
    QTest::newRow("at the minimum") << "1" << 1 << true;
    QTest::newRow("above the minimum") << "1" << 2 << true;
    QTest::newRow("errors whatever the minimum") << "5" << 2 << true;
    QTest::newRow("a high minimum holds back requests") << "5" << 1 << false;
    QTest::newRow("a minimum of 2") << "2" << 1 << false;
    QTest::newRow("an unreadable minimum is 0") << "none" << 0 << true;
}

void TestDialogs::messagesShowByLevel()
{
    QFETCH(QString, minimum);
    QFETCH(int, level);
    QFETCH(bool, shown);
    // An empty minimum leaves the setting unset, which is how the default is tested. The cleanup
    // after the previous row has removed any older value.
    if (!minimum.isEmpty())
        QVERIFY(ConsoleFixture::set(0, "minimum_notify_level", minimum));
    NotifyDialog::ShowMessage("Touch screen connected", level);
    QCOMPARE(NotifyDialog::current() != nullptr, shown);
    if (shown)
        QCOMPARE(messageLabel(NotifyDialog::current())->text(), QString("Touch screen connected"));
}

void TestDialogs::popupSlidesInAndCloses()
{
    NotifyDialog::stayMs = 300;
    NotifyDialog::ShowMessage("Touch screen connected", 1);
    NotifyDialog* popup = NotifyDialog::current();
    QVERIFY(popup);
    QVERIFY(popup->isVisible());
    // At the top right of the primary display's free area, the panel still outside.
    QCOMPARE(popup->width(), 461);
    // The right edge of a 1440-pixel screen is column 1439, so the popup starts at 1439 - 461 =
    // 978.
    QCOMPARE(popup->x(), 1439 - 461);
    QCOMPARE(popup->y(), 22);
    // The panel starts at 541, 80 pixels beyond the 461-pixel window, so none of it can be seen
    // yet.
    QCOMPARE(panel(popup)->x(), 461 + 80);
    QCOMPARE(popup->windowFlags() & Qt::WindowStaysOnTopHint, Qt::WindowStaysOnTopHint);
    QVERIFY(popup->testAttribute(Qt::WA_TranslucentBackground));
    const QLabel* title = popup->findChild<QLabel*>("label_2");
    QCOMPARE(title->text(), QString("VORN"));
    QCOMPARE(popup->height(), panel(popup)->height());

    // The slide needs the event loop, which runs during this wait. The screenshot follows once the
    // panel has arrived at 0.
    QTRY_COMPARE_WITH_TIMEOUT(panel(popup)->x(), 0, 5000);
    QVERIFY(!saveScreenshot(*popup, "notifydialog").isEmpty());
    // The guarded pointer turns null when the popup is deleted. It shows that the popup is really
    // freed and not merely dropped as the current one; the raw pointer must not be used from here
    // on.
    QPointer<NotifyDialog> watched(popup);
    QTRY_VERIFY_WITH_TIMEOUT(!NotifyDialog::current(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(watched.isNull(), 5000);
}

void TestDialogs::aNewMessageReplacesTheOne_shown()
{
    NotifyDialog::ShowMessage("first", 1);
    QPointer<NotifyDialog> first(NotifyDialog::current());
    // The first panel has to be fully in before the second message, so that the second panel's
    // start at 541 proves a new slide.
    QTRY_COMPARE_WITH_TIMEOUT(panel(first)->x(), 0, 5000);
    NotifyDialog::ShowMessage("second", 1);
    // The first popup is hidden at once but deleted later, when the event loop runs. It can
    // therefore still be asked here, and the new popup cannot have taken its address.
    QVERIFY(!first->isVisible());
    NotifyDialog* second = NotifyDialog::current();
    QVERIFY(second != first.data());
    QCOMPARE(messageLabel(second)->text(), QString("second"));
    QCOMPARE(panel(second)->x(), 461 + 80); // slides in anew
    QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 5000);
}

void TestDialogs::aLongMessageGetsOneLine()
{
    NotifyDialog::ShowMessage("short", 1);
    const int oneLine = NotifyDialog::current()->height();
    // 15 characters repeated 20 times make 300, far more than one line holds. This call replaces
    // the first popup, so its height was copied beforehand.
    NotifyDialog::ShowMessage(QString("a long message ").repeated(20), 1);
    QCOMPARE(NotifyDialog::current()->height(), oneLine);
}

void TestDialogs::notificationArea()
{
    // Declared first and so destroyed last. A widget deletes the children it still has, and the
    // area lies on the stack, so the area must go before it.
    QWidget parent;
    NotificationArea area(&parent);
    area.show();
    QCOMPARE(area.windowTitle(), QString("VORN Daemon"));
    // The position comes from the real primary screen, not from the fixture's display list.
    QCOMPARE(area.geometry(), QRect(QGuiApplication::primaryScreen()->availableGeometry().topLeft(), QSize(48, 24)));
    QCOMPARE(area.windowType(), Qt::SplashScreen);
    QVERIFY(area.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(area.windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(area.styleSheet(), QString("background: rgb(175,202,247)"));
    QPushButton* button = area.findChild<QPushButton*>();
    QVERIFY(button);
    // The 16-pixel button is centred in the 48 by 24 area: (48 - 16) / 2 = 16 and (24 - 16) / 2 =
    // 4.
    QCOMPARE(button->geometry(), QRect(16, 4, 16, 16));
    QVERIFY(button->isFlat());
    QVERIFY(!button->autoDefault());
    QVERIFY(button->text().isEmpty());
    QVERIFY(!button->icon().isNull());
    QVERIFY(!saveScreenshot(area, "notificationarea").isEmpty());
    // Its own menu, never polished: only what its constructor made.
    QVERIFY(area.menu()->menu()->actions().isEmpty());
    QVERIFY(!area.menu()->menu()->isVisible());
    area.menu()->menu()->addAction("probe"); // something to show
    button->click();
    QTRY_VERIFY_WITH_TIMEOUT(area.menu()->menu()->isVisible(), 5000);
    area.menu()->menu()->hide();
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
