/*
 * Builds small trees of folders, files and links with chosen modes and owners, then checks whether
 * TrustedPath accepts or refuses a path in them and with which reason. Each row of walks_data
 * describes a tree as lines of text, which walks hands to lay one by one before making a single
 * call to TrustedPath. Giving files to other users takes root, so walks skips its rows for anyone
 * else. The last test looks up programs by name and changes PATH for the process while it does so.
 */
#include "platform/trustedpath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The walk that decides which folders and programs may be used: every row lays a small tree under
// a temporary folder and walks one path of it.
class TestTrustedPath : public QObject
{
    Q_OBJECT
private slots:
    void walks_data();
    void walks();
    void systemProgramsComeFromTheSystemFolders();

private:
    // Returns false as soon as one step fails; walks then stops and shows the line.
    bool lay(const QString& root, const QString& line);
};

namespace {
// "@" at the start of a link target stands for the temporary folder.
QString placed(const QString& root, const QString& text)
{
    // With root "/tmp/t", "@/real" becomes "/tmp/t/real". Targets such as "two" or "../b/c" stay
    // as they are and make relative links.
    return text.startsWith('@') ? root + text.mid(1) : text;
}
}

// One entry: "d <path> <mode> [owner]", "f <path> <mode> [owner]" or "l <path> <target> [owner]".
bool TestTrustedPath::lay(const QString& root, const QString& line)
{
    // The fields are separated by single blanks, so a path in a row cannot contain one.
    const QStringList fields = line.split(' ');
    const QByteArray path = QFile::encodeName(root + fields.at(1));
    // Without a fourth field the entry belongs to root. The number serves as both user and group.
    const uid_t owner = fields.size() > 3 ? uid_t(fields.at(3).toUInt()) : 0;
    // lchown changes the link itself, where chown would follow it and change the target.
    if (fields.first() == "l")
        return ::symlink(QFile::encodeName(placed(root, fields.at(2))).constData(), path.constData()) == 0
            && ::lchown(path.constData(), owner, owner) == 0;
    // Read as octal, so "01777" is the sticky bit plus 0777.
    const mode_t mode = mode_t(fields.at(2).toUInt(nullptr, 8));
    // The wanted mode is set by chmod afterwards, because the umask would take bits away from a
    // mode given at creation.
    const bool made = fields.first() == "d" ? ::mkdir(path.constData(), 0700) == 0
                                            : QFile(QFile::decodeName(path)).open(QIODevice::WriteOnly);
    return made && ::chmod(path.constData(), mode) == 0 && ::chown(path.constData(), owner, owner) == 0;
}

void TestTrustedPath::walks_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QString>("kind");   // "folder", "folder, no links" or "program"
    QTest::addColumn<QString>("path");
    // The user the walk is made for. Folders of root's are accepted for other users too: the row
    // with uid 1000 passes although the temporary folder above "/u" belongs to root.
    QTest::addColumn<uint>("uid");
    QTest::addColumn<QString>("refusal"); // what the reason ends with; empty: passes
    QTest::addColumn<QString>("lands");   // a passing folder: the folder its descriptor names

    const QStringList linked{"d /real 0755", "l /a @/real"};
    QTest::newRow("a folder of root's") << QStringList{"d /a 0755"} << "folder" << "/a" << 0u << "" << "/a";
    QTest::newRow("writable by others") << QStringList{"d /a 0777"} << "folder" << "/a" << 0u
                                        << "/a is writable by others" << "";
    // Write access for the group is refused with the same words as write access for everybody.
    QTest::newRow("writable by the group") << QStringList{"d /a 0775"} << "folder" << "/a" << 0u
                                           << "/a is writable by others" << "";
    // Whoever can write to the parent can rename "mine" and put another folder in its place, so
    // its own 0700 does not help.
    QTest::newRow("a 0700 folder in a parent others write")
        << QStringList{"d /p 0777", "d /p/mine 0700"} << "folder" << "/p/mine" << 0u << "/p is writable by others" << "";
    // In a sticky folder only root, the folder's owner or the entry's owner can rename or remove
    // an entry, so others cannot replace "mine".
    QTest::newRow("in root's sticky folder") << QStringList{"d /p 01777", "d /p/mine 0700"} << "folder" << "/p/mine" << 0u
                                             << "" << "/p/mine";
    // The sticky bit does not bind the folder's own owner, here 65534, who could still replace the
    // entry.
    QTest::newRow("in another user's sticky folder") << QStringList{"d /p 01777 65534", "d /p/mine 0700"} << "folder"
                                                     << "/p/mine" << 0u << "/p is owned by another user" << "";
    QTest::newRow("the user's own folder") << QStringList{"d /u 0700 1000"} << "folder" << "/u" << 1000u << "" << "/u";
    QTest::newRow("another user's folder") << QStringList{"d /u 0700 1000"} << "folder" << "/u" << 1001u
                                           << "/u is owned by another user" << "";
    QTest::newRow("a link of root's") << linked << "folder" << "/a" << 0u << "" << "/real";
    // The target "/mine" would pass by itself; the owner of the link decides.
    QTest::newRow("a link another user owns in a sticky folder")
        << QStringList{"d /p 01777", "d /mine 0700", "l /p/link @/mine 65534"} << "folder" << "/p/link" << 0u
        << "/p/link is owned by another user" << "";
    // The folders on the way to a link's target are checked like those of the path itself, so
    // "/open" is refused although "/open/x" is 0755.
    QTest::newRow("a link into a folder others write")
        << QStringList{"d /open 0777", "d /open/x 0755", "l /a @/open/x"} << "folder" << "/a" << 0u
        << "/open is writable by others" << "";
    QTest::newRow("a relative link up and down")
        << QStringList{"d /a 0755", "d /b 0755", "d /b/c 0755", "l /a/up ../b/c"} << "folder" << "/a/up" << 0u << ""
        << "/b/c";
    // The two links name each other, so only a limit on links followed ends the walk.
    QTest::newRow("a link loop") << QStringList{"l /one two", "l /two one"} << "folder" << "/one" << 0u
                                 << "/one leads through too many links" << "";
    // The walk stops at the link before looking for "x", which does not exist; the reason is
    // therefore the link, not a missing entry.
    QTest::newRow("links refused: one on the way") << linked << "folder, no links" << "/a/x" << 0u << "/a is a link" << "";
    QTest::newRow("links refused: the last name") << linked << "folder, no links" << "/a" << 0u << "/a is a link" << "";
    // The reason names the first part that is missing, "/none", not the whole path.
    QTest::newRow("missing") << QStringList() << "folder" << "/none/x" << 0u << "/none: No such file or directory" << "";
    QTest::newRow("a file on the way") << QStringList{"f /f 0644"} << "folder" << "/f/x" << 0u << "/f is not a folder" << "";
    QTest::newRow("a file is no folder") << QStringList{"f /f 0644"} << "folder" << "/f" << 0u << "/f is not a folder" << "";

    const QStringList bin{"d /bin 0755"};
    QTest::newRow("a program of root's") << bin + QStringList{"f /bin/p 0755"} << "program" << "/bin/p" << 0u << "" << "";
    QTest::newRow("a program others write") << bin + QStringList{"f /bin/p 0777"} << "program" << "/bin/p" << 0u
                                            << "/bin/p is writable by others" << "";
    QTest::newRow("a program another user's") << bin + QStringList{"f /bin/p 0755 65534"} << "program" << "/bin/p" << 0u
                                              << "/bin/p is owned by another user" << "";
    // Program, target folder and sticky folder would all pass; the link's owner alone causes the
    // refusal.
    QTest::newRow("a program behind a link another user owns")
        << bin + QStringList{"f /bin/p 0755", "d /p 01777", "l /p/p @/bin/p 65534"} << "program" << "/p/p" << 0u
        << "/p/p is owned by another user" << "";
    QTest::newRow("a folder is no program") << bin << "program" << "/bin" << 0u << "/bin is not a program file" << "";
}

void TestTrustedPath::walks()
{
    QFETCH(QStringList, tree);
    QFETCH(QString, kind);
    QFETCH(QString, path);
    QFETCH(uint, uid);
    QFETCH(QString, refusal);
    QFETCH(QString, lands);
    if (::geteuid() != 0)
        QSKIP("giving files to other users needs root");

    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QString root = temporary.path();
    // The lines are laid in the order given, so a folder has to come before what lies in it.
    for (const QString& line : tree)
        QVERIFY2(lay(root, line), qPrintable(line));

    QString reason;
    bool passed = false;
    if (kind == "program") {
        passed = TrustedPath::isTrustedProgram(root + path, uid, &reason);
    } else {
        bool missing = false;
        // Any kind other than "folder" and "program" ends up refusing links.
        const TrustedPath::Links links = kind == "folder" ? TrustedPath::FollowTrustedLinks : TrustedPath::RefuseLinks;
        const UniqueFd folder = TrustedPath::openFolder(root + path, uid, links, &reason, &missing);
        passed = folder.isValid();
        // The flag separates a path that is not there from one that is refused; it has to stay
        // false for the other refusals.
        QCOMPARE(missing, refusal.endsWith("No such file or directory"));
        if (passed) {
            // Compares the inode behind the open descriptor with that of the expected folder.
            // After links, this shows where the walk really ended, which the path asked for
            // cannot.
            struct stat opened {}, expected {};
            QVERIFY(::fstat(folder.get(), &opened) == 0);
            QVERIFY(::stat(QFile::encodeName(root + lands).constData(), &expected) == 0);
            QCOMPARE(opened.st_ino, expected.st_ino);
        }
    }
    QCOMPARE(passed, refusal.isEmpty());
    // The reason has to match as a whole, starting with the full path of the part that was
    // refused.
    if (!passed)
        QCOMPARE(reason, root + refusal);
}

void TestTrustedPath::systemProgramsComeFromTheSystemFolders()
{
    if (::geteuid() != 0)
        QSKIP("the fixed folders are root's");
    QTemporaryDir planted;
    QVERIFY(planted.isValid());
    // An executable of the same name, placed first in PATH, would win an ordinary search by name.
    QFile fake(planted.path() + "/killall");
    QVERIFY(fake.open(QIODevice::WriteOnly));
    QVERIFY(fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    fake.close();
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(planted.path()) + ':' + path);
    const QString found = TrustedPath::systemProgram("killall");
    // Put back before the checks, since a failed QCOMPARE leaves the function at once and later
    // code would keep the changed PATH.
    qputenv("PATH", path);
    QCOMPARE(found, QString("/usr/bin/killall"));
    // Only bare names are looked up: even the right full path gives an empty text, as does an
    // unknown name.
    QCOMPARE(TrustedPath::systemProgram("/usr/bin/killall"), QString());
    QCOMPARE(TrustedPath::systemProgram("no-such-program-here"), QString());
}

QTEST_GUILESS_MAIN(TestTrustedPath)
#include "tst_trustedpath.moc"
