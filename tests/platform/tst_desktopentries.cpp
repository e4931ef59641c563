// The installed desktop applications: what one desktop file gives, the files refused (a FIFO or a
// link in a file's place among them, which must not keep the reader waiting), and the index over
// the data folders (precedence, subfolder ids, lookups by program and window class).

#include "platform/desktopentries.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Creates the missing folders and replaces an existing file. The result of mkpath is not looked
// at, since opening the file fails when its folder is missing. The file is closed on return, so a
// reader sees all the bytes.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The smallest entry the reader accepts. The extra text lands in the same group after Exec, so it
// has to be whole lines, each with its own line end.
QByteArray entry(const QByteArray& name, const QByteArray& exec, const QByteArray& extra = QByteArray())
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n" + extra;
}

// Runs work on a thread of its own and waits a few seconds at most. Then work is told to stop, and
// a reader still stuck opening the FIFO is let go by a writer that comes and goes, so that the
// test fails instead of hanging.
bool endsWithoutAWriter(const std::function<void(const std::atomic<bool>& stop)>& work, const QString& fifo)
{
    std::atomic<bool> stop{false};
    // The lambda refers to locals of this function. That holds because both ways out come after a
    // wait that saw the thread finish.
    std::unique_ptr<QThread> thread(QThread::create([&] { work(stop); }));
    thread->start();
    if (thread->wait(5000))
        return true;
    // Set before the reader is let go, so that work that reads in a loop ends then instead of
    // going on to its next read.
    stop = true;
    do {
        // Without O_NONBLOCK this open would itself wait for a reader. With it, the call fails at
        // once when no one has the FIFO open, and otherwise it completes the reader's open;
        // closing then gives the reader an end of file. The loop repeats this because the work may
        // open the FIFO more than once.
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            ::close(writer);
    } while (!thread->wait(10));
    // The thread has ended by now, but only with help, which counts as a failure.
    return false;
}
}

class TestDesktopEntries : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void oneFile_data();
    void oneFile();
    void whatIsNoFileIsSkippedAtOnce_data();
    void whatIsNoFileIsSkippedAtOnce();
    void aFileSwappedForAFifoIsSkippedAtOnce();
    void execWords_data();
    void execWords();
    void theIndexOverTheDataFolders();
    void lookupsByProgramAndWindowClass();

private:
    // Replaced before every test function and data row. The old folder goes with its object, so
    // FIFOs and links can be made under the same names again.
    std::unique_ptr<QTemporaryDir> theRoot;
    // Has to agree with init(): the reader looks in the "applications" folder below XDG_DATA_HOME,
    // and system() follows XDG_DATA_DIRS likewise.
    QString home() const { return theRoot->filePath(QStringLiteral("home/applications")); }
    QString system() const { return theRoot->filePath(QStringLiteral("system/applications")); }
};

void TestDesktopEntries::init()
{
    theRoot = std::make_unique<QTemporaryDir>();
    qputenv("XDG_DATA_HOME", QFile::encodeName(theRoot->filePath(QStringLiteral("home"))));
    // Naming one temporary folder here also keeps the applications installed on the machine out of
    // the expected lists.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(theRoot->filePath(QStringLiteral("system"))));
}

void TestDesktopEntries::oneFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("name");
    QTest::newRow("a full entry") << entry("Text Editor", "gedit %U", "Icon=gedit\nNoDisplay=false\n") << true
                                  << "Text Editor";
    QTest::newRow("categories, the last one closed or not")
        << entry("Browser", "browser %u", "Categories=Network;WebBrowser;\n") << true << "Browser";
    // The empty element between the two semicolons is dropped, so this row expects the same two
    // categories as the row before it.
    QTest::newRow("categories with an empty one") << entry("Browser", "browser", "Categories=Network;;WebBrowser\n")
                                                  << true << "Browser";
    // The main group has no Exec of its own, and the one in the action's group must not stand in
    // for it.
    QTest::newRow("keys of other groups do not count")
        << QByteArray("[Desktop Entry]\nType=Application\nName=A\n[Desktop Action new]\nExec=a --new\n") << false
        << QString();
    QTest::newRow("no Exec") << QByteArray("[Desktop Entry]\nType=Application\nName=A\n") << false << QString();
    QTest::newRow("an Exec whose quote does not close") << entry("A", "\"/opt/a") << false << QString();
    QTest::newRow("no Name") << QByteArray("[Desktop Entry]\nType=Application\nExec=a\n") << false << QString();
    QTest::newRow("a link, not an application")
        << QByteArray("[Desktop Entry]\nType=Link\nName=A\nExec=a\nURL=http://127.0.0.1/\n") << false << QString();
    QTest::newRow("no group") << QByteArray("Name=A\nExec=a\n") << false << QString();
    // The literal is split because E is a hexadecimal digit and would be read as part of the \x7f
    // escape. The length is passed on below, since the zero bytes would otherwise end the text
    // early; one is taken off for the closing zero.
    static const char binary[] = "\x7f" "ELF\x02\x01\x01\0\0\0garbage";
    QTest::newRow("binary bytes") << QByteArray(binary, int(sizeof binary) - 1) << false << QString();
    QTest::newRow("a group line that does not close") << QByteArray("[Desktop Entry\nType=Application\n") << false
                                                      << QString();
    // The comment's value alone has the permitted size, so the other lines push the file over it.
    // Nothing else is wrong with the entry.
    QTest::newRow("over the size bound")
        << entry("A", "a", "Comment=" + QByteArray(int(DesktopEntries::kMaxFileBytes), 'x') + "\n") << false
        << QString();
    // The file holds Tab\sand\\slash: \s stands for a space and the doubled backslash for a single
    // one.
    QTest::newRow("escapes in values") << entry("Tab\\sand\\\\slash", "a") << true << "Tab and\\slash";
}

void TestDesktopEntries::oneFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QFETCH(QString, name);
    const QString path = home() + QStringLiteral("/a.desktop");
    QVERIFY(writeFile(path, bytes));
    DesktopEntry read;
    QString error;
    QCOMPARE(DesktopEntries::read(path, QStringLiteral("a"), &read, &error), valid);
    // The error text is set exactly when the read is refused, so a caller can show it without
    // checking for an empty one.
    QCOMPARE(error.isEmpty(), valid);
    // The refused rows expect an empty name: a failed read must not hand out the part it had
    // already parsed.
    QCOMPARE(read.name, name);
    if (valid) {
        QCOMPARE(read.id, QStringLiteral("a"));
        QCOMPARE(read.path, path);
        // Only the rows named Browser have a Categories line, and both of them list the same two.
        const bool browser = name == QLatin1String("Browser");
        const QStringList categories = browser ? QStringList{"Network", "WebBrowser"} : QStringList();
        QCOMPARE(read.categories, categories);
    }
}

void TestDesktopEntries::whatIsNoFileIsSkippedAtOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a FIFO no one writes") << "fifo";
    QTest::newRow("a link to an entry elsewhere") << "link";
}

// Another user's folder among the data folders may hold anything by a desktop file's name.
void TestDesktopEntries::whatIsNoFileIsSkippedAtOnce()
{
    QFETCH(QString, kind);
    const QString path = home() + QStringLiteral("/a.desktop");
    // The link row has no FIFO in the folder, but the helper still needs the path of one, so this
    // spare is made for it.
    const QString fifo = theRoot->filePath(QStringLiteral("pipe"));
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QVERIFY(QDir().mkpath(home()));
    if (kind == "fifo") {
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    } else {
        // The target is a valid entry outside the data folders, so being a link is the one reason
        // left to refuse it.
        QVERIFY(writeFile(theRoot->filePath(QStringLiteral("elsewhere/a.desktop")), entry("Elsewhere", "elsewhere")));
        QVERIFY(QFile::link(theRoot->filePath(QStringLiteral("elsewhere/a.desktop")), path));
    }
    // A good neighbour shows that the index goes on past the refused file instead of giving up the
    // folder.
    QVERIFY(writeFile(home() + QStringLiteral("/b.desktop"), entry("B", "b")));

    // Starts as true, so that the check below fails if the work never got as far as the read.
    bool read = true;
    QString error;
    QStringList ids;
    // The results are written on the other thread and looked at after it has ended, so they need
    // no lock.
    const bool ended = endsWithoutAWriter(
        [&](const std::atomic<bool>&) {
            DesktopEntry found;
            read = DesktopEntries::read(path, QStringLiteral("a"), &found, &error);
            DesktopEntries entries;
            for (const DesktopEntry& application : entries.applications(true))
                ids << application.id;
        },
        kind == "fifo" ? path : fifo);
    QVERIFY2(ended, "the reader waited for a writer");
    QVERIFY(!read);
    QVERIFY(!error.isEmpty());
    QCOMPARE(ids, QStringList{"b"});
}

// The name is a plain file at one moment and a FIFO the next, over and over: whichever the reader
// opens, it never waits for a writer.
void TestDesktopEntries::aFileSwappedForAFifoIsSkippedAtOnce()
{
    const QString path = home() + QStringLiteral("/a.desktop");
    const QByteArray file = QFile::encodeName(theRoot->filePath(QStringLiteral("file")));
    const QByteArray fifo = QFile::encodeName(theRoot->filePath(QStringLiteral("fifo")));
    // Next to the target, so that the rename stays within one folder, and without the .desktop
    // ending.
    const QByteArray swap = QFile::encodeName(home() + QStringLiteral("/.swap"));
    const QByteArray target = QFile::encodeName(path);
    QVERIFY(writeFile(QFile::decodeName(file), entry("A", "a")));
    QVERIFY(::mkfifo(fifo.constData(), 0600) == 0);
    QVERIFY(QDir().mkpath(home()));
    QVERIFY(::link(file.constData(), target.constData()) == 0);

    const int kReads = 30000;
    std::atomic<bool> reading{true};
    std::unique_ptr<QThread> swapper(QThread::create([&] {
        // The first swap has to bring in the FIFO, since the target starts as the plain file.
        // Renaming one hard link over another of the same file does nothing and leaves both names;
        // .swap would then remain and every later link() would fail. Taking turns avoids that.
        for (bool plain = false; reading; plain = !plain) {
            // The rename replaces the target in one step, so the reader finds either the file or
            // the FIFO under the name and not a gap between them.
            if (::link(plain ? file.constData() : fifo.constData(), swap.constData()) == 0)
                ::rename(swap.constData(), target.constData());
        }
    }));
    swapper->start();
    // What each read returns is not checked, since both outcomes are right depending on the
    // moment. The FIFO handed to the helper is the original name: the swapped ones are hard links
    // to it, so a writer there also frees a reader stuck on the target.
    const bool ended = endsWithoutAWriter(
        [&](const std::atomic<bool>& stop) {
            for (int i = 0; i < kReads && !stop; ++i) {
                DesktopEntry found;
                QString error;
                DesktopEntries::read(path, QStringLiteral("a"), &found, &error);
            }
        },
        QFile::decodeName(fifo));
    // The swapper is stopped before the check, because a failing QVERIFY2 returns at once and the
    // thread still uses this function's locals.
    reading = false;
    swapper->wait();
    QVERIFY2(ended, "the reader waited for a writer");
}

void TestDesktopEntries::execWords_data()
{
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QStringList>("words");
    // A word that is a field code vanishes entirely and leaves no empty word behind.
    QTest::newRow("field codes dropped") << "gedit --new-window %U %i" << QStringList{"gedit", "--new-window"};
    QTest::newRow("a quoted path with spaces") << "\"/opt/My App/run\" -x" << QStringList{"/opt/My App/run", "-x"};
    // The text is app "a \"q\" b". The escaped quotes do not close the outer pair, so the rest
    // stays one word with its spaces.
    QTest::newRow("escapes inside quotes") << "app \"a \\\"q\\\" b\"" << QStringList{"app", "a \"q\" b"};
    QTest::newRow("a literal percent") << "app 100%%" << QStringList{"app", "100%"};
    // A malformed line gives no words at all, not the part before the quote. Blank text gives the
    // same empty list.
    QTest::newRow("an unclosed quote") << "app \"half" << QStringList();
    QTest::newRow("only spaces") << "   " << QStringList();
}

void TestDesktopEntries::execWords()
{
    QFETCH(QString, exec);
    QFETCH(QStringList, words);
    QCOMPARE(DesktopEntries::splitExec(exec), words);
}

void TestDesktopEntries::theIndexOverTheDataFolders()
{
    QVERIFY(writeFile(home() + "/editor.desktop", entry("My Editor", "myeditor")));
    QVERIFY(writeFile(system() + "/editor.desktop", entry("System Editor", "editor")));
    // A subfolder becomes part of the id, with a dash for the slash: kde4/kate.desktop is
    // kde4-kate.
    QVERIFY(writeFile(system() + "/kde4/kate.desktop", entry("Kate", "kate")));
    QVERIFY(writeFile(system() + "/settings.desktop", entry("Settings", "settings", "NoDisplay=true\n")));
    // A broken file in the user's folder still hides the system's file of that id.
    QVERIFY(writeFile(home() + "/viewer.desktop", "not a desktop file"));
    QVERIFY(writeFile(system() + "/viewer.desktop", entry("Viewer", "viewer")));
    // The content is a valid entry, so the file's ending alone keeps it out.
    QVERIFY(writeFile(system() + "/readme.txt", entry("Text", "text")));

    DesktopEntries entries;
    QStringList shown;
    for (const DesktopEntry& application : entries.applications())
        shown << application.id + '=' + application.name;
    // The order follows the names and not the ids: Kate comes before My Editor, although "editor"
    // sorts before "kde4-kate". The user's editor also replaces the system's of the same id.
    QCOMPARE(shown, (QStringList{"kde4-kate=Kate", "editor=My Editor"}));
    DesktopEntry found;
    QVERIFY(entries.find(QStringLiteral("settings"), &found)); // hidden from choosers, still installed
    QVERIFY(found.hidden);
    QVERIFY(!entries.find(QStringLiteral("viewer"), &found));

    // An application installed later is seen on the next question.
    QVERIFY(writeFile(home() + "/zeta.desktop", entry("Zeta", "zeta")));
    // Asks the object that had already listed the folders, so an index built once and kept would
    // fail here.
    QVERIFY(entries.find(QStringLiteral("zeta"), &found));
}

void TestDesktopEntries::lookupsByProgramAndWindowClass()
{
    const QString bin = theRoot->filePath(QStringLiteral("bin"));
    for (const char* program : {"painter", "browser"}) {
        QVERIFY(writeFile(bin + '/' + program, "#!/bin/sh\n"));
        // The programs need the executable bit to be found as commands through PATH.
        QVERIFY(QFile::setPermissions(bin + '/' + program, QFile::ReadOwner | QFile::ExeOwner));
    }
    const QByteArray path = qgetenv("PATH");
    // The test's folder goes in front, so that a program named painter elsewhere on the machine is
    // not found first.
    qputenv("PATH", QFile::encodeName(bin) + ':' + path);
    // This entry gives a bare command that has to be looked up in PATH, while the browser's gives
    // a quoted absolute path. Both must lead back from the program's full path to the entry's id.
    QVERIFY(writeFile(home() + "/org.example.Painter.desktop", entry("Painter", "painter --new %F")));
    QVERIFY(writeFile(home() + "/browser.desktop",
                      entry("Browser", "\"" + QFile::encodeName(bin) + "/browser\"", "StartupWMClass=Navigator\n")));
    DesktopEntries entries;
    QCOMPARE(entries.idForExecutable(bin + "/painter"), QStringLiteral("org.example.Painter"));
    QCOMPARE(entries.idForExecutable(bin + "/browser"), QStringLiteral("browser"));
    QCOMPARE(entries.idForExecutable(QStringLiteral("/usr/bin/none-such")), QString());
    // Matches the entry's StartupWMClass, Navigator, without regard to case.
    QCOMPARE(entries.idForWindowClass(QStringLiteral("navigator")), QStringLiteral("browser"));
    // This entry has no StartupWMClass, so its id serves as the window class, again in any case.
    QCOMPARE(entries.idForWindowClass(QStringLiteral("ORG.EXAMPLE.PAINTER")), QStringLiteral("org.example.Painter"));
    QCOMPARE(entries.idForWindowClass(QStringLiteral("Unknown")), QString());
    // The environment belongs to the whole process, so the old search path is put back.
    qputenv("PATH", path);
}

QTEST_GUILESS_MAIN(TestDesktopEntries)
#include "tst_desktopentries.moc"
