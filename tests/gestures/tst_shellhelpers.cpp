// The gestures app's shell helpers: processes by command name (a renamed child of this test),
// keystroke text from key codes and key events, bundle names from Info.plist, applications by
// bundle id, display rectangles, the inking scripts, work moved to the main thread and the short
// list widget.

#include "platformfakes.h"

#include "platform/systemversion.h"
#include "vorn-gestures/services/keystroketext.h"
#include "vorn-gestures/services/mainthreadtasks.h"
#include "vorn-gestures/services/processlookup.h"
#include "vorn-gestures/services/qtshorterlistwidget.h"
#include "vorn-gestures/services/systemhelpers.h"

#include <QKeyEvent>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/keysym.h>
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// A child of this process under another command name, until the guard goes.
class RenamedChild
{
public:
    explicit RenamedChild(const char* name)
    {
        // The pipe holds the parent until the child has its new name. Without it a lookup could
        // run while the child still bears the name of this test. If the pipe or the fork fails,
        // pid() stays -1.
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        thePid = ::fork();
        if (thePid == 0) {
            ::prctl(PR_SET_NAME, name, 0, 0, 0);
            const char done = 1;
            (void)!::write(ready[1], &done, 1);
            // The child must never leave this constructor, or it would go on to run the tests a
            // second time. It sleeps until end() kills it.
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        // The parent has closed its own writing end first, so a child that dies before writing
        // makes the read return 0 instead of blocking for good.
        char done = 0;
        if (thePid < 0 || ::read(ready[0], &done, 1) != 1)
            thePid = -1;
        ::close(ready[0]);
    }
    ~RenamedChild() { end(); }
    void end()
    {
        // SIGKILL ends the sleeping child and waitpid reaps it; an unreaped child would keep its
        // entry in the process table. Setting -1 afterwards makes a second call, such as the
        // destructor's after an explicit end(), do nothing.
        if (thePid > 0) {
            ::kill(thePid, SIGKILL);
            ::waitpid(thePid, nullptr, 0);
            thePid = -1;
        }
    }
    qint64 pid() const { return thePid; }

private:
    qint64 thePid = -1;
};

QKeyEvent keyEvent(int qtKey, quint32 keysym, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The keysym goes in as the native virtual key. The scan code and native modifiers are 0, so
    // only the Qt key, the keysym and the Qt modifiers can tell the functions under test what was
    // pressed.
    return QKeyEvent(QEvent::KeyPress, qtKey, modifiers, 0, keysym, 0);
}

// Counts how often it is asked, which shows whether a caller keeps the answer. The counter is
// mutable because version() is const. Until a test sets it, the answer is a null version, whose
// minor number is 0.
class FakeSystemVersion : public SystemVersion
{
public:
    mutable int asked = 0;
    QVersionNumber answer;
    QVersionNumber version() const override
    {
        ++asked;
        return answer;
    }
};
}

// Most tests put a fake in place of a platform service through a guard local to the function, so
// it is gone when the test returns. The first test uses no fake and looks through the processes
// really running.
class TestShellHelpers : public QObject
{
    Q_OBJECT
private slots:
    void aRenamedChildIsFoundForItsUser();
    void lookupsOnAGivenTable();
    void keystrokeTextFromKeyCodes_data();
    void keystrokeTextFromKeyCodes();
    void keystrokeTextFromKeyEvents_data();
    void keystrokeTextFromKeyEvents();
    void keystrokeTextsShowTheKeysPostedHere_data();
    void keystrokeTextsShowTheKeysPostedHere();
    void bundleNames_data();
    void bundleNames();
    void applicationsByBundleIdentifier();
    void displayRectangles();
    void theMinorVersionIsAskedAgainWhileUnknown();
    void inkingScriptsRunWithTheirAbsolutePath();
    void runInMainThreadRunsLater();
    void shorterListWidget();
};

void TestShellHelpers::aRenamedChildIsFoundForItsUser()
{
    // This name has exactly 15 characters, the most the kernel keeps, so it is stored whole and
    // the longer name below shares all of it.
    RenamedChild child("vornlookupchild");
    QVERIFY(child.pid() > 0);
    QCOMPARE(findProcessByNameForCurrentUser("vornlookupchild"), child.pid());
    QCOMPARE(findProcessByNameAndUser("vornlookupchild", ::getuid() + 1), qint64(-1));
    // The kernel keeps 15 characters: a longer name finds the process by its beginning.
    QCOMPARE(findProcessByName("vornlookupchild-with-more"), child.pid());
    // The 99 stands for an old result: the lookup must replace the list, not add to it.
    QList<qint64> pids{99};
    findProcessesByNameAndUser(pids, "vornlookupchild", ::getuid());
    QCOMPARE(pids, QList<qint64>{child.pid()});
    findProcessesByNameAndUser(pids, "vornlookupchild", ::getuid() + 1);
    QCOMPARE(pids, QList<qint64>()); // a readable table clears the list
    QVERIFY(processExists(child.pid()));
    // end() resets the guard's pid to -1, so the number is kept here for the check that follows.
    const qint64 ended = child.pid();
    child.end();
    QVERIFY(!processExists(ended));
    QCOMPARE(findProcessByName("vornlookupchild"), qint64(-1));
}

void TestShellHelpers::lookupsOnAGivenTable()
{
    FakeProcessTable table;
    ScopedPlatformFake<ProcessTable> guard(&table);
    QList<qint64> pids{5, 6};
    // With no entries at all the lookup leaves the caller's list as it was. This differs from a
    // table that has entries but no match, which clears it.
    findProcessesByName(pids, "KeyboardViewer");
    QCOMPARE(pids, (QList<qint64>{5, 6})); // an empty table leaves the list
    QCOMPARE(findProcessByName("KeyboardViewer"), qint64(-1));
    // The entry with pid 0 is passed over although its name fits. Pid 41 lacks the last letter; at
    // 13 characters it is no name cut by the kernel, so it does not count as a match. For user 501
    // that leaves 42.
    table.table = {{0, "KeyboardViewer", "", 501, 0}, {40, "KeyboardViewer", "", 502, 1},
                   {41, "KeyboardViewe", "", 501, 1}, {42, "KeyboardViewer", "", 501, 1}};
    // Without a user the first fitting entry in table order wins, whoever owns it.
    QCOMPARE(findProcessByName("KeyboardViewer"), qint64(40));
    QCOMPARE(findProcessByNameAndUser("KeyboardViewer", 501), qint64(42));
    findProcessesByName(pids, "KeyboardViewer");
    QCOMPARE(pids, (QList<qint64>{40, 42}));
}

void TestShellHelpers::keystrokeTextFromKeyCodes_data()
{
    QTest::addColumn<quint64>("code");
    QTest::addColumn<quint64>("flags");
    QTest::addColumn<QString>("text");
    // The flags are a sum of bits: 0x100000 gives Command, 0x80000 Option, 0x40000 Control and
    // 0x20000 Shift. Here 0x120000 is Command and Shift. Key code 0 is a real key, the A, and not
    // a sign for none.
    QTest::newRow("Command Shift A") << quint64(0) << quint64(0x120000) << "Command Shift A";
    QTest::newRow("all four words in order") << quint64(0) << quint64(0x1E0000) << "Command Control Option Shift A";
    QTest::newRow("Backspace") << quint64(51) << quint64(0) << "Backspace";
    QTest::newRow("Space") << quint64(49) << quint64(0) << "Space";
    QTest::newRow("F17 has a name as a code") << quint64(64) << quint64(0) << "F17";
    QTest::newRow("a digit") << quint64(0x12) << quint64(0x40000) << "Control 1";
    QTest::newRow("punctuation") << quint64(0x2C) << quint64(0) << "/";
    QTest::newRow("the keypad's decimal") << quint64(65) << quint64(0) << ".";
    // The bit 0x200000 adds no word to a text made from a key code, whereas a key event with the
    // keypad modifier gets brackets around its key.
    QTest::newRow("only the numeric pad bit") << quint64(0x26) << quint64(0x200000) << "J";
    // The words of the modifiers stay, with their trailing blank, when the key itself has no text.
    QTest::newRow("a code without a character") << quint64(0x3B) << quint64(0x100000) << "Command ";
    QTest::newRow("above 126") << quint64(300) << quint64(0) << "";
    // Cut to 16 bits this code would be 0 and the text "Shift A". The expected "Shift " shows that
    // the code is not narrowed before it is looked up.
    QTest::newRow("beyond 16 bits") << quint64(0x10000) << quint64(0x20000) << "Shift ";
}

void TestShellHelpers::keystrokeTextFromKeyCodes()
{
    QFETCH(quint64, code);
    QFETCH(quint64, flags);
    QFETCH(QString, text);
    QCOMPARE(keystrokeTextFromKeyCode(code, flags), text);
}

void TestShellHelpers::keystrokeTextsShowTheKeysPostedHere_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Command is Ctrl") << "Command K" << "Ctrl K";
    // Each word is translated once: Command becomes Ctrl and Control becomes Super. Chained
    // replacements over the whole text could translate a word twice.
    QTest::newRow("all four words") << "Command Control Option Shift A" << "Ctrl Super Alt Shift A";
    QTest::newRow("Control is Super") << "Control 1" << "Super 1";
    QTest::newRow("Option is Alt") << "Option Left" << "Alt Left";
    QTest::newRow("a modifier alone") << "Command " << "Ctrl ";
    QTest::newRow("no modifier") << "Backspace" << "Backspace";
    // Words are taken from the front in the order Command, Control, Option, Shift. Once Shift has
    // been passed, a following Command is left as part of the key's text.
    QTest::newRow("only leading words in their order") << "Shift Command K" << "Shift Command K";
    // A word counts only with the blank after it, otherwise this text would become "Ctrler".
    QTest::newRow("a word without its blank") << "Commander" << "Commander";
    QTest::newRow("empty") << "" << "";
}

void TestShellHelpers::keystrokeTextsShowTheKeysPostedHere()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QCOMPARE(keystrokeDisplayText(stored), shown);
}

void TestShellHelpers::keystrokeTextFromKeyEvents_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<quint32>("keysym");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint64>("flags");
    QTest::addColumn<int>("macCode");
    // The same key, code 51, reads "Backspace" when its text comes from the key code and "Delete"
    // when it comes from an event.
    QTest::newRow("Backspace is Delete") << int(Qt::Key_Backspace) << quint32(XK_BackSpace) << 0 << "Delete"
                                         << quint64(0) << 51;
    QTest::newRow("Space is a blank") << int(Qt::Key_Space) << quint32(XK_space) << 0 << " " << quint64(0) << 49;
    // Qt's Control stands for Command here, not for Control: 0x100000 and Shift's 0x20000 give
    // 0x120000.
    QTest::newRow("a letter with Control and Shift")
        << int(Qt::Key_A) << quint32(XK_A) << int(Qt::ControlModifier | Qt::ShiftModifier) << "Command Shift A"
        << quint64(0x120000) << 0;
    // Meta becomes Control and Alt becomes Option, so the flags are 0x40000 + 0x80000 = 0xC0000.
    QTest::newRow("Meta and Alt") << int(Qt::Key_Left) << quint32(XK_Left) << int(Qt::MetaModifier | Qt::AltModifier)
                                  << "Control Option Left" << quint64(0xC0000) << 123;
    // The keypad modifier puts the key in brackets and sets 0x200000, and the keypad keysym leads
    // to the keypad's own key code.
    QTest::newRow("a keypad digit") << int(Qt::Key_7) << quint32(XK_KP_7) << int(Qt::KeypadModifier) << "[7]"
                                    << quint64(0x200000) << 89;
    // Without a name the text is the character of the Qt key's low 16 bits. Qt::Key_F17 is
    // 0x01000040, so that is 0x40, an "@". The key code 64 is found all the same.
    QTest::newRow("F17 has no name as an event") << int(Qt::Key_F17) << quint32(XK_F17) << 0
                                                 << QString(QChar(char16_t(Qt::Key_F17 & 0xFFFF))) << quint64(0) << 64;
    // The text does not depend on the key code table: the letter is still shown when the code is
    // -1.
    QTest::newRow("a key the table lacks") << int(Qt::Key_Eacute) << quint32(XK_eacute) << 0 << QString("\u00c9")
                                           << quint64(0) << -1;
}

void TestShellHelpers::keystrokeTextFromKeyEvents()
{
    QFETCH(int, key);
    QFETCH(quint32, keysym);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(quint64, flags);
    QFETCH(int, macCode);
    const QKeyEvent event = keyEvent(key, keysym, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(keystrokeTextFromKeyEvent(&event), text);
    QCOMPARE(cgEventFlagsFromKeyEvent(&event), flags);
    QCOMPARE(macKeyCodeFromKeyEvent(&event), macCode);
}

void TestShellHelpers::bundleNames_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QByteArray>("plist"); // empty: none
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    const QByteArray tail = "</dict>\n</plist>\n";
    // The display name wins even though it stands after the plain name. Its two bytes c3 a9 are
    // UTF-8 and must come out as one letter.
    QTest::newRow("the display name first")
        << "Paint.app"
        << head + "<key>CFBundleIdentifier</key><string>com.example.paint</string>\n"
                  "<key>CFBundleName</key><string>Paint</string>\n"
                  "<key>CFBundleDisplayName</key><string>Paint Pro \xc3\xa9</string>\n" + tail
        << "com.example.paint" << QString("Paint Pro \u00e9");
    QTest::newRow("the name next") << "Paint.app"
                                   << head + "<key>CFBundleIdentifier</key><string>com.example.paint</string>\n"
                                             "<key>CFBundleName</key><string>Paint</string>\n" + tail
                                   << "com.example.paint" << "Paint";
    // A name of the wrong type is ignored, and the string of the same key in the nested dictionary
    // must not take its place. What remains is the folder's name without ".app".
    QTest::newRow("a name that is no string") << "Sketch Book.app"
                                              << head + "<key>CFBundleIdentifier</key><string>com.example.s</string>\n"
                                                        "<key>CFBundleName</key><integer>5</integer>\n"
                                                        "<key>Nested</key><dict><key>CFBundleName</key>"
                                                        "<string>Inner</string></dict>\n" + tail
                                              << "com.example.s" << "Sketch Book";
    // Without a plist there is no fallback to the folder's name; both results are empty.
    QTest::newRow("no Info.plist") << "Empty.app" << QByteArray() << QString() << QString();
    // The name alone fills a mebibyte and the markup takes the file over it. Such a file is
    // treated as if it were missing, so again the folder's name is not used.
    QTest::newRow("larger than a mebibyte")
        << "Huge.app" << head + "<key>CFBundleName</key><string>" + QByteArray(1024 * 1024, 'x') + "</string>" + tail
        << QString() << QString();
    // The file is there and small enough but cannot be parsed, and this time the folder's name is
    // the answer. The explicit length 10 covers the eight letters and the two bytes after them.
    QTest::newRow("not XML") << "Binary.app" << QByteArray("bplist00\x01\x02", 10) << QString() << "Binary";
}

void TestShellHelpers::bundleNames()
{
    QFETCH(QString, folder);
    QFETCH(QByteArray, plist);
    QFETCH(QString, id);
    QFETCH(QString, name);
    QTemporaryDir root;
    const QString bundle = root.filePath(folder);
    QVERIFY(QDir().mkpath(bundle + "/Contents"));
    if (!plist.isEmpty()) {
        // The file is closed at the end of this block, which writes its buffered bytes out before
        // the lookup below reads them.
        QFile file(bundle + "/Contents/Info.plist");
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(plist) == plist.size());
    }
    // Both results start with text so that a row expecting empty strings proves that the function
    // clears them.
    QString foundId = "stale", foundName = "stale";
    bundleIdentifierAndName(foundId, foundName, bundle);
    QCOMPARE(foundId, id);
    QCOMPARE(foundName, name);
}

void TestShellHelpers::applicationsByBundleIdentifier()
{
    FakeWorkspace workspace;
    ScopedPlatformFake<Workspace> guard(&workspace);
    // The message has to be announced before the call that prints it, and the test fails if it
    // never comes.
    QTest::ignoreMessage(QtWarningMsg, "Error: wrong number of processes with bundleId: \"com.example.twice\"   Running processes: 0");
    QCOMPARE(pidForBundleIdentifier("com.example.twice"), qint64(0));
    QCOMPARE(activeApplicationPid(), qint64(0));
    // Two applications are marked active, 11 and 12; the first in the list is the one reported
    // below. Two others share a bundle id, and for them the answer is 0 instead of either pid.
    workspace.applications = {{10, "com.example.twice", "Twice", false, {}, {}}, {11, "com.example.once", "Once", true, {}, {}},
                              {12, "com.example.twice", "Twice", true, {}, {}}};
    QCOMPARE(pidForBundleIdentifier("com.example.once"), qint64(11));
    QTest::ignoreMessage(QtWarningMsg, "Error: wrong number of processes with bundleId: \"com.example.twice\"   Running processes: 2");
    QCOMPARE(pidForBundleIdentifier("com.example.twice"), qint64(0));
    QCOMPARE(activeApplicationPid(), qint64(11));
    sendQuitAppleEvent(12);
    QCOMPARE(workspace.requests(), QStringList{"quit 12"});
}

void TestShellHelpers::displayRectangles()
{
    FakeDisplayList displays;
    ScopedPlatformFake<DisplayList> guard(&displays);
    DisplayInfo first;
    first.geometry = QRect(0, 0, 1920, 1080);
    first.physicalSize = QSizeF(520, 290);
    DisplayInfo second;
    second.geometry = QRect(1920, -200, 1280, 1024);
    displays.list = {first, second};
    QRect bounds;
    QSizeF size;
    displayBoundsAndPhysicalSize(bounds, size, 0);
    // QRect's right and bottom are the last pixels inside, so a width of 1920 from 0 ends at 1919.
    QCOMPARE(bounds.right(), 1919);
    QCOMPARE(bounds.bottom(), 1079);
    QCOMPARE(size, QSizeF(520, 290));
    // Index 2 is one past the two displays and -1 lies before them. On the first round the results
    // still hold display 0's values, so the function must overwrite them.
    for (int index : {2, -1}) {
        displayBoundsAndPhysicalSize(bounds, size, index);
        QVERIFY(bounds.isNull());
        QCOMPARE(size, QSizeF(-1, -1));
    }
    QList<QRect> active{QRect(1, 1, 1, 1)};
    activeDisplayBounds(active);
    QCOMPARE(active, (QList<QRect>{first.geometry, second.geometry}));
}

// The known version is kept outside the fake and lasts beyond this test. A test that runs earlier
// and gets a known version would make the first comparisons here fail.
void TestShellHelpers::theMinorVersionIsAskedAgainWhileUnknown()
{
    FakeSystemVersion version;
    ScopedPlatformFake<SystemVersion> guard(&version);
    QCOMPARE(getOSXMinorVersionNumber(), 0);
    QCOMPARE(getOSXMinorVersionNumber(), 0);
    QCOMPARE(version.asked, 2);
    version.answer = QVersionNumber(10, 13, 6);
    QCOMPARE(getOSXMinorVersionNumber(), 13);
    version.answer = QVersionNumber(10, 15);
    QCOMPARE(getOSXMinorVersionNumber(), 13); // kept once known
    // Two calls met an unknown version and the third got 13; the fourth was answered without
    // asking again.
    QCOMPARE(version.asked, 3);
}

void TestShellHelpers::inkingScriptsRunWithTheirAbsolutePath()
{
    RecordingCommandRunner runner;
    ScopedPlatformFake<CommandRunner> guard(&runner);
    QTemporaryDir folder;
    // The folder is still empty, so the first call finds no script, warns and runs nothing.
    setApplicationResourceFolder(folder.path());
    QTest::ignoreMessage(QtDebugMsg, "Inking enabled: this host has no inking preference pane to install");
    QTest::ignoreMessage(QtWarningMsg, "Warning: Couldn't find VORN inking python scripts in application bundle.");
    installInkingPrefPane();
    QVERIFY(runner.calls().isEmpty());
    // An empty file is enough, because the script only has to exist: the recording runner takes
    // down the command without running Python.
    QFile script(folder.filePath("removeVORNInkingPrefPane.py"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.close();
    QTest::ignoreMessage(QtDebugMsg, "Inking disabled: this host has no inking preference pane to remove");
    removeInkingPrefPane();
    QCOMPARE(runner.calls().size(), 1);
    QCOMPARE(runner.calls().at(0).program, QString("/usr/bin/python3"));
    QCOMPARE(runner.calls().at(0).arguments, QStringList{folder.filePath("removeVORNInkingPrefPane.py")});
    // The resource folder is a setting of the whole process, and the temporary folder is deleted
    // when this test returns.
    setApplicationResourceFolder(QString());
}

void TestShellHelpers::runInMainThreadRunsLater()
{
    QThread* ranIn = nullptr;
    bool ran = false;
    // The task holds references to locals of this function, so the function must not return before
    // it has run; the QTRY_VERIFY below waits for that while events are processed.
    runInMainThread([&] {
        ran = true;
        ranIn = QThread::currentThread();
    });
    QVERIFY(!ran); // never inside the call
    QTRY_VERIFY(ran);
    QCOMPARE(ranIn, QThread::currentThread());

    std::atomic<QThread*> fromWorker{nullptr};
    QThread* worker = QThread::create([&] { runInMainThread([&] { fromWorker = QThread::currentThread(); }); });
    worker->start();
    // The main thread blocks here without handling events. runInMainThread must therefore return
    // to the worker at once; if it waited for the task to finish, the two would hold each other up
    // until the wait timed out.
    QVERIFY(worker->wait(10000));
    delete worker;
    QTRY_COMPARE(fromWorker.load(), QThread::currentThread());

    std::atomic<bool> pooled{false};
    executeInSeparateThread([&] { pooled = QThread::currentThread() != qApp->thread(); });
    QTRY_VERIFY(pooled.load());
    // An empty function is not skipped: run(), called here directly on the test's thread, throws
    // as std::function does.
    QtRunnableTask empty{std::function<void()>()};
    QVERIFY_EXCEPTION_THROWN(empty.run(), std::bad_function_call);
}

void TestShellHelpers::shorterListWidget()
{
    QtShorterListWidget list;
    QCOMPARE(list.sizeHint().height(), 0);
    for (int i = 0; i < 3; ++i)
        list.addItem(new QListWidgetItem(QStringLiteral("row %1").arg(i)));
    for (int i = 0; i < 3; ++i)
        list.item(i)->setSizeHint(QSize(50, 17));
    // Three rows of 17 add up to 51, yet the height asked for is 20. The single row of 12 further
    // down gets its own 12. The width stays that of a plain QListWidget.
    QCOMPARE(list.sizeHint().height(), 20);
    QCOMPARE(list.sizeHint().width(), QListWidget().sizeHint().width());
    // takeItem hands the item over to the caller, so it has to be deleted here.
    while (list.count() > 1)
        delete list.takeItem(0);
    list.item(0)->setSizeHint(QSize(50, 12));
    QCOMPARE(list.sizeHint().height(), 12);
}

// The list widget needs an application object with widget support, which the guiless main would
// not create.
QTEST_MAIN(TestShellHelpers)
#include "tst_shellhelpers.moc"
