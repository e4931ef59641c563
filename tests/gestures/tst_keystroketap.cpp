// The keystroke recorder's system-wide tap on fake event taps: keys to the field's slot and the
// keyboard taken while it intercepts, given back after; a keyboard another program holds; the
// time-out re-enabling; a field deleted without finishing; the tap created once Accessibility is
// granted; a tap thread that does not end when asked.

#include "platformfakes.h"

#include "vorn-gestures/services/keystroketap.h"

#include <QSemaphore>
#include <QtTest>

namespace {
// The recorder's slot.
class KeystrokeField : public QObject
{
    Q_OBJECT
public:
    QList<QPair<unsigned long, unsigned long>> received;
    Q_INVOKABLE void receiveKeystrokesFromSystem(unsigned long keyCode, unsigned long flags)
    {
        received.append({keyCode, flags});
    }
};

QuartzEvent key(int type, int code, quint64 flags = 0)
{
    QuartzEvent event(type);
    event.setIntegerField(9, code);
    event.flags = flags;
    return event;
}
}

class TestKeystrokeTap : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void keysGoToTheFieldWhileItIntercepts();
    void aTimeOutReEnablesTheTap();
    void aDeletedFieldGivesTheKeyboardBack();
    void aKeyboardHeldElsewhereLeavesTheFieldItsKeys();
    void theTapComesOnceAccessibilityIsGranted();
    void aThreadThatDoesNotEndDeletesItselfLater();

private:
    FakeAccessibility theAx;
    FakeEventTaps theTaps;
    ScopedPlatformFake<Accessibility> theAxGuard{&theAx};
    ScopedPlatformFake<EventTaps> theTapsGuard{&theTaps};
};

void TestKeystrokeTap::initTestCase()
{
    keystrokeTapTiming().retryMs = 20;
}

void TestKeystrokeTap::init()
{
    theAx.trusted = true;
    theTaps.refuse = false;
    startEventFilteringWorker();
    QTRY_VERIFY(isKeystrokeTapCreated());
}

void TestKeystrokeTap::cleanup()
{
    finishInterceptingKeystrokes();
    stopEventFilteringWorker();
    QVERIFY(!isKeystrokeTapCreated());
}

void TestKeystrokeTap::keysGoToTheFieldWhileItIntercepts()
{
    FakeEventTaps::FakeTap* tap = theTaps.tap();
    QVERIFY(tap);
    // X lets no tap drop a key: the tap listens, and the keyboard is taken while a field records.
    QCOMPARE(tap->option, EventTaps::ListenOnly);
    QCOMPARE(tap->mask, quint64(0xC00));
    QVERIFY(!tap->isEnabled()); // created disabled: nobody intercepts yet
    QVERIFY(!theTaps.keyboardGrabbed);
    KeystrokeField field;
    QTest::ignoreMessage(QtDebugMsg, "Began intercepting keystrokes");
    beginInterceptingKeystrokes(&field, "receiveKeystrokesFromSystem");
    QVERIFY(tap->isEnabled());
    QVERIFY(theTaps.keyboardGrabbed);
    // Command Tab: a system shortcut reaches the field, not the system; its release is swallowed.
    QCOMPARE(theTaps.deliver(key(10, 48, 0x100000)), EventTaps::Drop);
    QCOMPARE(theTaps.deliver(key(11, 48, 0x100000)), EventTaps::Drop);
    QTRY_COMPARE(field.received, (QList<QPair<unsigned long, unsigned long>>{{48, 0x100000}}));
    QTest::ignoreMessage(QtDebugMsg, "Finished intercepting keystrokes");
    finishInterceptingKeystrokes();
    QVERIFY(!tap->isEnabled());
    QVERIFY(!theTaps.keyboardGrabbed);
    QCOMPARE(theTaps.deliver(key(10, 0)), EventTaps::PassOn);
    QTest::qWait(20);
    QCOMPARE(field.received.size(), 1);
}

void TestKeystrokeTap::aTimeOutReEnablesTheTap()
{
    KeystrokeField field;
    beginInterceptingKeystrokes(&field, "receiveKeystrokesFromSystem");
    FakeEventTaps::FakeTap* tap = theTaps.tap();
    tap->setEnabled(false); // the system switched it off
    QCOMPARE(tap->callback(QuartzEvent(QuartzEvent::TapDisabledByTimeout)), EventTaps::PassOn);
    QVERIFY(tap->isEnabled());
    QCOMPARE(tap->callback(QuartzEvent(QuartzEvent::TapDisabledByUserInput)), EventTaps::PassOn);
}

void TestKeystrokeTap::aDeletedFieldGivesTheKeyboardBack()
{
    auto* field = new KeystrokeField;
    beginInterceptingKeystrokes(field, "receiveKeystrokesFromSystem");
    QVERIFY(theTaps.keyboardGrabbed);
    delete field; // gone without finishing
    FakeEventTaps::FakeTap* tap = theTaps.tap();
    QCOMPARE(theTaps.deliver(key(10, 0)), EventTaps::PassOn);
    QVERIFY(!tap->isEnabled());
    QVERIFY(!theTaps.keyboardGrabbed);
    QCOMPARE(theTaps.deliver(key(11, 0)), EventTaps::PassOn);

    // So does a worker that ends while a field intercepts.
    KeystrokeField other;
    beginInterceptingKeystrokes(&other, "receiveKeystrokesFromSystem");
    QVERIFY(theTaps.keyboardGrabbed);
    stopEventFilteringWorker();
    QVERIFY(!theTaps.keyboardGrabbed);
}

void TestKeystrokeTap::aKeyboardHeldElsewhereLeavesTheFieldItsKeys()
{
    theTaps.grabRefusal = QStringLiteral("another program holds the keyboard");
    KeystrokeField field;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Unable to intercept all keystrokes: another program holds "
                                                          "the keyboard - VORN Gestures records the keystrokes that "
                                                          "reach its field"));
    beginInterceptingKeystrokes(&field, "receiveKeystrokesFromSystem");
    // The tap stays off: the field's own key events record, none comes twice.
    QVERIFY(!theTaps.tap()->isEnabled());
    QCOMPARE(theTaps.deliver(key(10, 0)), EventTaps::PassOn);
    QCoreApplication::processEvents();
    QVERIFY(field.received.isEmpty());
    finishInterceptingKeystrokes();
    theTaps.grabRefusal.clear();
}

void TestKeystrokeTap::theTapComesOnceAccessibilityIsGranted()
{
    stopEventFilteringWorker();
    theAx.trusted = false;
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Warning: could not create keyboard event tap, probably"));
    startEventFilteringWorker();
    KeystrokeField field;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Unable to intercept all keystrokes\\."));
    beginInterceptingKeystrokes(&field, "receiveKeystrokesFromSystem");
    QTest::qWait(60);
    QVERIFY(!isKeystrokeTapCreated());
    theAx.trusted = true;
    QTRY_VERIFY(isKeystrokeTapCreated());
    // A field intercepts at that moment: the worker takes the keyboard for it once the tap is in
    // place, a moment after the tap is seen.
    QTRY_VERIFY(theTaps.keyboardGrabbed);
    QTRY_VERIFY(theTaps.tap()->isEnabled());
    // Refused by the system: warned at each retry, not created.
    stopEventFilteringWorker();
    theTaps.refuse = true;
    const int attempts = theTaps.attempts;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Warning: failed to create the keyboard event tap\\."));
    startEventFilteringWorker();
    QTRY_VERIFY(theTaps.attempts >= attempts + 1);
    QVERIFY(!isKeystrokeTapCreated());
}

void TestKeystrokeTap::aThreadThatDoesNotEndDeletesItselfLater()
{
    stopEventFilteringWorker();
    QSemaphore release;
    theTaps.block = &release; // the next creation hangs
    keystrokeTapTiming().stopWaitMs = 50;
    const int attempts = theTaps.attempts;
    startEventFilteringWorker();
    QTRY_VERIFY(theTaps.attempts > attempts); // the worker hangs in the creation
    QElapsedTimer clock;
    clock.start();
    QTest::ignoreMessage(QtDebugMsg, "Note: keyboard event tap thread did not stop on its own");
    stopEventFilteringWorker();
    QVERIFY(clock.elapsed() < 5000);
    // Once its creation returns, the old thread sees the stop, releases its tap and goes.
    theTaps.block = nullptr;
    release.release();
    QTRY_VERIFY(theTaps.tap() == nullptr);
    QVERIFY(!isKeystrokeTapCreated());
    keystrokeTapTiming().stopWaitMs = 2000;
    // A new worker works as before.
    startEventFilteringWorker();
    QTRY_VERIFY(isKeystrokeTapCreated());
}

QTEST_GUILESS_MAIN(TestKeystrokeTap)
#include "tst_keystroketap.moc"
