// The Keyboard Viewer manager on a fake desktop: the kbdviewer helper exiting 0 or 1, hanging,
// missing or not executable; the guard after a show; hides with no viewer, with its window and
// without it (polite, then forced termination); a viewer that will not quit blocking a show; the
// user closing its window.

#include "platformfakes.h"

#include "vorn-gestures/services/keyboardviewermanager.h"
#include "vorn-gestures/services/systemhelpers.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {
QMutex theMessagesMutex;
QStringList theMessages;
QtMessageHandler thePrevious = nullptr;

void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    {
        QMutexLocker lock(&theMessagesMutex);
        theMessages.append(text);
    }
    thePrevious(type, context, text);
}

bool messageSeen(const QString& text)
{
    QMutexLocker lock(&theMessagesMutex);
    return theMessages.contains(text);
}
}

class TestKeyboardViewer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void theHelperProgram_data();
    void theHelperProgram();
    void aShowWithinTheGuardIsRetried();
    void aShowWhileOpenStartsNothing();
    void hides();
    void aViewerThatWillNotQuitBlocksTheShow();
    void theUserClosingTheWindow();

private:
    void writeHelper(const QByteArray& script, bool executable = true);
    void runViewer(bool withWindow);

    FakeAccessibility theAx;
    FakeWorkspace theWorkspace;
    FakeInputSources theSources;
    FakeProcessTable theProcesses;
    std::unique_ptr<ScopedPlatformFake<Accessibility>> theAxGuard;
    std::unique_ptr<ScopedPlatformFake<Workspace>> theWorkspaceGuard;
    std::unique_ptr<ScopedPlatformFake<InputSources>> theSourcesGuard;
    std::unique_ptr<ScopedPlatformFake<ProcessTable>> theProcessesGuard;
    std::unique_ptr<KeyboardViewerManager> theManager;
    QTemporaryDir theFolder;
    AccessibilityElement theWindow, theCloseButton;
};

void TestKeyboardViewer::initTestCase()
{
    thePrevious = qInstallMessageHandler(recordMessage);
    theAxGuard = std::make_unique<ScopedPlatformFake<Accessibility>>(&theAx);
    theWorkspaceGuard = std::make_unique<ScopedPlatformFake<Workspace>>(&theWorkspace);
    theSourcesGuard = std::make_unique<ScopedPlatformFake<InputSources>>(&theSources);
    theProcessesGuard = std::make_unique<ScopedPlatformFake<ProcessTable>>(&theProcesses);
    setApplicationResourceFolder(theFolder.path());
}

void TestKeyboardViewer::cleanupTestCase()
{
    setApplicationResourceFolder(QString());
    qInstallMessageHandler(thePrevious);
}

void TestKeyboardViewer::init()
{
    {
        QMutexLocker lock(&theMessagesMutex);
        theMessages.clear();
    }
    theSources.enabled = QStringList{InputSources::kKeyboardViewer};
    theWorkspace.setApplications({});
    theWorkspace.stubborn.clear();
    theProcesses.table.clear();
    theManager = std::make_unique<KeyboardViewerManager>();
    theManager->retryMs = 10;
    theManager->retryLimitMs = 400;
    theManager->terminationPollMs = 10;
    theManager->politeTerminateAfterMs = 100;
    theManager->forceTerminateAfterMs = 300;
    theManager->terminateWaitMs = 60;
    theManager->kbdviewerTimeoutMs = 300;
    theManager->showGuardMs = 300;
    theManager->hideGuardMs = 300;
}

void TestKeyboardViewer::cleanup()
{
    QThreadPool::globalInstance()->waitForDone(10000);
    theManager.reset();
    QFile::remove(theFolder.filePath("kbdviewer"));
}

void TestKeyboardViewer::writeHelper(const QByteArray& script, bool executable)
{
    QFile file(theFolder.filePath("kbdviewer"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(script) == script.size());
    file.close();
    QFile::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (executable)
        permissions |= QFileDevice::ExeOwner;
    QVERIFY(file.setPermissions(permissions));
}

// A running viewer of this user, with or without its window (and the window's close button).
void TestKeyboardViewer::runViewer(bool withWindow)
{
    const AccessibilityElement owner = theAx.add({}, {{"AXRole", "AXApplication"}});
    theWindow = theAx.add(owner, {{"AXRole", "AXWindow"}});
    theCloseButton = theAx.add(theWindow, {{"AXRole", "AXButton"}});
    theAx.setElementAttribute(theWindow, "AXCloseButton", theCloseButton);
    QList<AccessibilityElement> windows;
    if (withWindow)
        windows.append(theWindow);
    // The application element the viewer's pid gives, with its windows list.
    theAx.setApplication(90, theAx.add({}, {{"AXRole", "AXApplication"}, {"AXWindows", QVariant::fromValue(windows)}}));
    theProcesses.table = {{90, "KeyboardViewer", "", uint(::getuid()), 1}};
    theWorkspace.setApplications({{90, "com.apple.KeyboardViewer", "Keyboard Viewer", false, {}, {}}});
}

void TestKeyboardViewer::theHelperProgram_data()
{
    QTest::addColumn<QByteArray>("script"); // empty: no helper
    QTest::addColumn<bool>("executable");
    QTest::addColumn<QStringList>("warnings");
    QTest::newRow("exits 0") << QByteArray("#!/bin/sh\nexit 0\n") << true << QStringList();
    QTest::newRow("exits 1") << QByteArray("#!/bin/sh\nexit 1\n") << true
                             << QStringList{"Error: kbdviewer failed. Exit code: 1", "QProcess error: 5"};
    QTest::newRow("hangs") << QByteArray("#!/bin/sh\nexec sleep 30\n") << true
                           << QStringList{"Error: kbdviewer failed to finish in a timely manner", "QProcess error: 2"};
    QTest::newRow("missing") << QByteArray() << true << QStringList{"Error: kbdviewer does not exist"};
    QTest::newRow("not executable") << QByteArray("#!/bin/sh\nexit 0\n") << false
                                    << QStringList{"Error: kbdviewer is not executable"};
}

void TestKeyboardViewer::theHelperProgram()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, executable);
    QFETCH(QStringList, warnings);
    if (!script.isEmpty())
        writeHelper(script, executable);
    QSignalSpy terminated(theManager.get(), &KeyboardViewerManager::keyboardViewerTerminated);
    QVERIFY(theManager->displayKeyboardViewer());
    QVERIFY(messageSeen("NB: Using input menu method to toggle Keyboard Viewer"));
    QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
    for (const QString& warning : warnings)
        QVERIFY2(messageSeen(warning), qPrintable(warning));
    QCOMPARE(terminated.size(), 1); // the show first ends any running viewer
    // After a failure no guard holds: the next show starts at once; after success it is guarded.
    const bool allowed = theManager->displayKeyboardViewer();
    QCOMPARE(allowed, !warnings.isEmpty());
    QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
}

void TestKeyboardViewer::aShowWithinTheGuardIsRetried()
{
    writeHelper("#!/bin/sh\nexit 0\n");
    QVERIFY(theManager->displayKeyboardViewer());
    QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
    QVERIFY(!theManager->displayKeyboardViewer()); // within the guard: refused, retried
    // The viewer's window appears: the retry finds it open and stops with true.
    runViewer(true);
    QTRY_VERIFY(theManager->isKeyboardViewerOpen());
    QTest::qWait(theManager->showGuardMs + 50);
    QVERIFY(theManager->displayKeyboardViewer());
}

void TestKeyboardViewer::aShowWhileOpenStartsNothing()
{
    runViewer(true);
    QVERIFY(theManager->displayKeyboardViewer());
    QVERIFY(!messageSeen("NB: Using input menu method to toggle Keyboard Viewer"));
    QVERIFY(theWorkspace.requests().isEmpty());
}

void TestKeyboardViewer::hides()
{
    // No viewer: true, nothing armed.
    QVERIFY(theManager->dismissKeyboardViewer());
    QVERIFY(theWorkspace.requests().isEmpty());
    init();
    // The process without its window: the guard, a polite and then a forced termination.
    runViewer(false);
    theWorkspace.stubborn.insert(90);
    QSignalSpy terminated(theManager.get(), &KeyboardViewerManager::keyboardViewerTerminated);
    QVERIFY(theManager->dismissKeyboardViewer());
    QVERIFY(!theManager->dismissKeyboardViewer()); // within the guard: refused, retried
    QTRY_VERIFY(theWorkspace.requests().contains("force 90"));
    QCOMPARE(theWorkspace.requests(), (QStringList{"terminate 90", "force 90"}));
    QTRY_COMPARE(terminated.size(), 1);
    // With its window: the close button is pressed.
    init();
    runViewer(true);
    QVERIFY(theManager->dismissKeyboardViewer());
    QVERIFY(messageSeen("Hiding keyboard viewer"));
    QVERIFY(theAx.performed().contains(QString("%1 AXPress").arg(theCloseButton.id)));
    QTRY_VERIFY(theWorkspace.requests().contains("terminate 90"));
}

void TestKeyboardViewer::aViewerThatWillNotQuitBlocksTheShow()
{
    writeHelper("#!/bin/sh\nexit 0\n");
    runViewer(false);
    theWorkspace.stubborn.insert(90);
    const int before = theWorkspace.requests().size();
    QVERIFY(theManager->displayKeyboardViewer());
    QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
    QVERIFY(messageSeen("Error: Cannot invoke Keyboard Viewer. Couldn't terminate existing Keyboard Viewer process."));
    QCOMPARE(theWorkspace.requests().mid(before), QStringList{"force 90"});
    theWorkspace.stubborn.clear();
    QVERIFY(theManager->displayKeyboardViewer()); // the guard was cleared
}

void TestKeyboardViewer::theUserClosingTheWindow()
{
    writeHelper("#!/bin/sh\nexit 0\n");
    theSources.enabled.clear(); // the process method
    const RunningApplication launched{90, "com.apple.KeyboardViewer", "Keyboard Viewer", false, {}, {}};
    theWorkspace.launchable.insert("/System/Library/Input Methods/KeyboardViewer.app", launched);
    runViewer(true);
    theWorkspace.setApplications({});
    theWorkspace.launchable.insert("/System/Library/Input Methods/KeyboardViewer.app", launched);
    QSignalSpy closed(theManager.get(), &KeyboardViewerManager::keyboardViewerClosed);
    QSignalSpy terminated(theManager.get(), &KeyboardViewerManager::keyboardViewerTerminated);
    theAx.clearObservers();
    // Not open (no process of the viewer yet): the show launches it and watches its window.
    theProcesses.table.clear();
    QVERIFY(theManager->displayKeyboardViewer());
    QVERIFY(messageSeen("NB: Using process method to toggle Keyboard Viewer"));
    QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
    theProcesses.table = {{90, "KeyboardViewer", "", uint(::getuid()), 1}};
    QTRY_COMPARE(theAx.observerCount(), 1);
    QCOMPARE(theAx.observers.at(0).notification, QString("AXUIElementDestroyed"));
    const int before = terminated.size();
    theAx.takeObserver().callback(); // the user closed it
    QCOMPARE(closed.size(), 1);
    theWorkspace.setApplications({}); // the process goes
    QTRY_COMPARE(terminated.size(), before + 1);
}

QTEST_GUILESS_MAIN(TestKeyboardViewer)
#include "tst_keyboardviewer.moc"
