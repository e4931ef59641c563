// Event registration and delivery through the library against the real daemon: the device
// filter, duplicate rows, removal by function and by context, callbacks that call the library,
// and the order of a run of records. Records are posted by this client itself (the daemon sends
// them back to it as to every registered client).

#include "apitest.h"
#include "daemonprocess.h"
#include "librarytarget.h"

#include <QElapsedTimer>
#include <QObject>
#include <QtTest>

#include <atomic>
#include <memory>

using namespace apitest;

namespace {
// A second callback function, so that removal by function can be told from removal by context.
void otherCallback(unsigned long context, _PointerEvent* record)
{
    RecordSink::callback(context, record);
}

// Posts the records, then a sentinel that the sentinel sink receives after all of them: when it
// is there, every record before it has been delivered too.
bool postThenSentinel(const QList<_PointerEvent>& records, RecordSink& sentinels)
{
    for (const _PointerEvent& event : records) {
        if (HXApiPostPointerEvent(&event) != 1)
            return false;
    }
    const int from = sentinels.count();
    const _PointerEvent sentinel = record(_EventTypeSound, 0, 0x5e);
    return HXApiPostPointerEvent(&sentinel) == 1 && sentinels.waitFor(ofType(_EventTypeSound), 5000, from) >= 0;
}
}

// A program may define functions with the names of the framework's program hooks; the
// library's own stay in force. This program exports its definitions (it links with -rdynamic),
// so a hook that the library left open to the dynamic linker would bind to them, and the
// framework start would stop before the connection opens.
bool EVKAppCreatedCallback()
{
    return false;
}

QObject* CreateMainObject(bool)
{
    return nullptr;
}

class TestLibEvents : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void deviceHandleFilters();
    void everyRowIsCalled();
    void removalByFunctionOrContext();
    void callbacksMayCallTheLibrary();
    void runOfRecordsArrivesInOrder();
    void callbackClosesTheLibrary();
    void callbackClosesWhileTheHostCloses();

private:
    std::unique_ptr<DaemonProcess> theDaemon;
    RecordSink theSentinels;
};

void TestLibEvents::initTestCase()
{
    theDaemon.reset(new DaemonProcess("logerrors=y\n"));
    QVERIFY2(theDaemon->isValid(), qPrintable(theDaemon->error()));
    QVERIFY(LibraryTarget::useInThisProcess(*theDaemon));
    QVERIFY(theDaemon->start());
    HXApiOpen();
    QVERIFY(waitUntilConnected());
    QCOMPARE(HXApiRegisterEvent(0, theSentinels.context(), _EventTypeSound, &RecordSink::callback), 1);
}

void TestLibEvents::cleanupTestCase()
{
    HXApiClose();
    if (theDaemon)
        QVERIFY(theDaemon->stop());
}

void TestLibEvents::deviceHandleFilters()
{
    RecordSink all;
    RecordSink deviceTwo;
    const unsigned long types = _EventTypeDigitiserEvent | _EventTypeConfiguration;
    QCOMPARE(HXApiRegisterEvent(0, all.context(), types, &RecordSink::callback), 1);
    QCOMPARE(HXApiRegisterEvent(2, deviceTwo.context(), types, &RecordSink::callback), 1);

    _PointerEvent screenMask = record(_EventTypeConfiguration, 0);
    screenMask._pe._configEvent.subKind = _ConfigScreenMask;
    const QList<_PointerEvent> posted{record(_EventTypeDigitiserEvent, 2, 0x22), record(_EventTypeDigitiserEvent, 3, 0x33),
                                      screenMask};
    QVERIFY(postThenSentinel(posted, theSentinels));

    // The daemon posts its own notice as clients come and go (a connection that ended is let go
    // 2 s later): on a busy machine one may fall among the posted records, to every sink of
    // device 0.
    QList<_PointerEvent> received;
    for (const _PointerEvent& event : all.records()) {
        if (event.type != _EventTypeConfiguration || event._pe._configEvent.subKind != _ConfigClientsChanged)
            received.append(event);
    }
    QCOMPARE(received.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(bytesOf(received.at(i)), bytesOf(posted.at(i)));
    // Only its device's records: none of device 3, none of the configuration records (device 0).
    QCOMPARE(deviceTwo.count(), 1);
    QCOMPARE(bytesOf(deviceTwo.records().first()), bytesOf(posted.first()));

    QCOMPARE(HXApiUnregisterEventContext(all.context()), 1);
    QCOMPARE(HXApiUnregisterEventContext(deviceTwo.context()), 1);
}

void TestLibEvents::everyRowIsCalled()
{
    RecordSink sink;
    QCOMPARE(HXApiRegisterEvent(0, sink.context(), _EventTypeGesture, &RecordSink::callback), 1);
    QCOMPARE(HXApiRegisterEvent(0, sink.context(), _EventTypeGesture, &RecordSink::callback), 1);
    QVERIFY(postThenSentinel({record(_EventTypeGesture, 0, 1)}, theSentinels));
    QCOMPARE(sink.count(), 2);
    QCOMPARE(HXApiUnregisterEventContext(sink.context()), 1);
}

void TestLibEvents::removalByFunctionOrContext()
{
    RecordSink first;  // RecordSink::callback, context of first
    RecordSink second; // RecordSink::callback, context of second
    RecordSink other;  // otherCallback, context of first
    QCOMPARE(HXApiRegisterEvent(0, first.context(), _EventTypeGesture, &RecordSink::callback), 1);
    QCOMPARE(HXApiRegisterEvent(0, second.context(), _EventTypeGesture, &RecordSink::callback), 1);
    QCOMPARE(HXApiRegisterEvent(0, first.context(), _EventTypeGesture, &otherCallback), 1);
    QVERIFY(postThenSentinel({record(_EventTypeGesture, 0, 1)}, theSentinels));
    QCOMPARE(first.count(), 2); // both functions carry its context
    QCOMPARE(second.count(), 1);

    // Every row of the context, whatever its function.
    QCOMPARE(HXApiUnregisterEventContext(first.context()), 1);
    QVERIFY(postThenSentinel({record(_EventTypeGesture, 0, 2)}, theSentinels));
    QCOMPARE(first.count(), 2);
    QCOMPARE(second.count(), 2);

    // Every row of the function, whatever its context.
    QCOMPARE(HXApiRegisterEvent(0, first.context(), _EventTypeGesture, &otherCallback), 1);
    QCOMPARE(HXApiUnregisterEvent(&RecordSink::callback), 1);
    // The sentinel sink went with it; it comes back under the other function.
    QCOMPARE(HXApiRegisterEvent(0, theSentinels.context(), _EventTypeSound, &otherCallback), 1);
    QVERIFY(postThenSentinel({record(_EventTypeGesture, 0, 3)}, theSentinels));
    QCOMPARE(first.count(), 3);
    QCOMPARE(second.count(), 2);
    QCOMPARE(HXApiUnregisterEventContext(first.context()), 1);
}

namespace {
struct Reentrant
{
    RecordSink registered; // registered from inside the callback
    std::atomic<int> calls{0};
    std::atomic<bool> versionRead{false};
};

void reentrantCallback(unsigned long context, _PointerEvent*)
{
    Reentrant* state = reinterpret_cast<Reentrant*>(context);
    if (state->calls++ != 0)
        return;
    char version[16];
    state->versionRead = HXApiGetDriverVersion(version) == 1;
    HXApiRegisterEvent(0, state->registered.context(), _EventTypeGesture, &otherCallback);
}
}

void TestLibEvents::callbacksMayCallTheLibrary()
{
    Reentrant state;
    QCOMPARE(HXApiRegisterEvent(0, reinterpret_cast<unsigned long>(&state), _EventTypeGesture, &reentrantCallback), 1);
    QVERIFY(postThenSentinel({record(_EventTypeGesture, 0, 1)}, theSentinels));
    QVERIFY(state.versionRead.load());
    // The row registered during a delivery takes effect from the next record on.
    QCOMPARE(state.registered.count(), 0);
    QVERIFY(postThenSentinel({record(_EventTypeGesture, 0, 2)}, theSentinels));
    QCOMPARE(state.registered.count(), 1);
    QCOMPARE(state.calls.load(), 2);
    QCOMPARE(HXApiUnregisterEventContext(reinterpret_cast<unsigned long>(&state)), 1);
    QCOMPARE(HXApiUnregisterEventContext(state.registered.context()), 1);
}

void TestLibEvents::runOfRecordsArrivesInOrder()
{
    RecordSink sink;
    QCOMPARE(HXApiRegisterEvent(0, sink.context(), _EventTypeGesture, &RecordSink::callback), 1);
    const int kRecords = 2000;
    QList<_PointerEvent> posted;
    for (int i = 0; i < kRecords; ++i) {
        _PointerEvent event = record(_EventTypeGesture, quint8(1 + i % 200));
        std::memcpy(event._pe.bytes, &i, sizeof i);
        posted << event;
    }
    QVERIFY(postThenSentinel(posted, theSentinels));
    QCOMPARE(sink.count(), kRecords);
    const QList<_PointerEvent> received = sink.records();
    for (int i = 0; i < kRecords; ++i) {
        int sequence = -1;
        std::memcpy(&sequence, received.at(i)._pe.bytes, sizeof sequence);
        QCOMPARE(sequence, i);
    }
    QCOMPARE(sink.threads().size(), 1);
    QVERIFY(!sink.threads().contains(QThread::currentThread()));
    QCOMPARE(HXApiUnregisterEventContext(sink.context()), 1);
}

namespace {
// Whether an event posted from another thread waits for the calling thread; nothing is run.
// Asked from inside a callback: GLib's pending check made there keeps a reference to the source
// it finds ready that no later dispatch returns, so this test runs on Qt's own dispatcher (main).
bool eventWaitingForThisThread()
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return QCoreApplication::hasPendingEvents();
    QT_WARNING_POP
}

// A callback that closes the library the first time it runs, then lingers on its thread.
struct Closer
{
    bool afterTheHost = false;            // closes only once the host has begun its own close
    std::atomic<bool> hostClosing{false};
    std::atomic<bool> entered{false};
    std::atomic<bool> closed{false};
    std::atomic<bool> opening{false};     // the host is about to open again
    std::atomic<bool> returned{false};
};

void closingCallback(unsigned long context, _PointerEvent*)
{
    Closer* closer = reinterpret_cast<Closer*>(context);
    if (closer->entered.exchange(true))
        return;
    if (closer->afterTheHost) {
        // The host's close has begun once it has asked this thread to stop: its request waits
        // among this thread's events.
        QElapsedTimer timer;
        timer.start();
        while (!closer->hostClosing.load() && timer.elapsed() < 15000)
            QThread::msleep(1);
        while (!eventWaitingForThisThread() && timer.elapsed() < 15000)
            QThread::msleep(1);
    }
    HXApiClose();
    closer->closed = true;
    // Lingers into the host's new open, which must find the thread still running and wait for
    // it (the wait is what a slow machine stretches, never what the host sees).
    if (!closer->afterTheHost) {
        QElapsedTimer timer;
        timer.start();
        while (!closer->opening.load() && timer.elapsed() < 15000)
            QThread::msleep(1);
        QThread::msleep(1000);
    }
    closer->returned = true;
}

bool postGesture()
{
    const _PointerEvent gesture = record(_EventTypeGesture, 0, 1);
    return HXApiPostPointerEvent(&gesture) == 1;
}
}

// A new open after a callback closed the library waits for the old event thread to end: it is
// never deleted while it still runs.
void TestLibEvents::callbackClosesTheLibrary()
{
    Closer closer;
    const unsigned long context = reinterpret_cast<unsigned long>(&closer);
    QCOMPARE(HXApiRegisterEvent(0, context, _EventTypeGesture, &closingCallback), 1);
    QVERIFY(postGesture());
    QTRY_VERIFY_WITH_TIMEOUT(closer.closed.load(), 5000);
    QCOMPARE(HXApiIsDriverConnected(), 0);

    closer.opening = true;
    HXApiOpen();
    QVERIFY(closer.returned.load());
    QVERIFY(waitUntilConnected());
    QCOMPARE(HXApiUnregisterEventContext(context), 1);
    QVERIFY(postThenSentinel({}, theSentinels));
}

// A callback that closes while the host closes too: the host's close waits for the callback's
// thread, so the callback's close must not wait for the host's in turn.
void TestLibEvents::callbackClosesWhileTheHostCloses()
{
    Closer closer;
    closer.afterTheHost = true;
    const unsigned long context = reinterpret_cast<unsigned long>(&closer);
    QCOMPARE(HXApiRegisterEvent(0, context, _EventTypeGesture, &closingCallback), 1);
    QVERIFY(postGesture());
    QTRY_VERIFY_WITH_TIMEOUT(closer.entered.load(), 5000);
    closer.hostClosing = true;
    QElapsedTimer timer;
    timer.start();
    HXApiClose();
    // Not held up by the callback's close, which gives way.
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(closer.closed.load());
    QCOMPARE(HXApiIsDriverConnected(), 0);

    HXApiOpen();
    QVERIFY(waitUntilConnected());
    QCOMPARE(HXApiUnregisterEventContext(context), 1);
    QVERIFY(postThenSentinel({}, theSentinels));
}

int main(int argc, char** argv)
{
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    TestLibEvents test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_libevents.moc"
