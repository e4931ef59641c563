// The active session's user as logind's seat file names it, and the files that are not taken
// for logind's: a link, one another user owns or may write, one too large, a garbled uid.

#include "platform/logindseat.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// Writes a seat file in a temporary folder for each row, gives it the row's mode, owner and kind,
// and checks what LogindSeat reads from it. The rows fall into four outcomes: an active user, no
// active user, no file at all, and a file that must not be used. The file has to be owned by root
// to count, so the test runs as root or is skipped. A uid means something only in the active
// state, since the other rows report 0, which is also root's uid.
class TestLogindSeat : public QObject
{
    Q_OBJECT
private slots:
    void seatFiles_data();
    void seatFiles();
};

void TestLogindSeat::seatFiles_data()
{
    QTest::addColumn<QByteArray>("text"); // null: no file
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("otherOwner");
    QTest::addColumn<bool>("link");
    QTest::addColumn<int>("state");
    QTest::addColumn<uint>("uid");

    const QByteArray logind = "# This is private data. Do not parse.\nIS_SEAT0=1\nCAN_MULTI_SESSION=1\nACTIVE=c2\n"
                              "ACTIVE_UID=1000\nSESSIONS=c2 c1\nUIDS=1000 120\n";
    QTest::newRow("logind's file") << logind << 0644 << false << false << int(LogindSeat::Active) << 1000u;
    QTest::newRow("root active") << QByteArray("ACTIVE_UID=0") << 0644 << false << false << int(LogindSeat::Active) << 0u;
    // Without an ACTIVE_UID line nobody is active, which is a normal answer. A line that is there
    // but has no number, as in a later row, makes the file unusable.
    QTest::newRow("no active session") << QByteArray("IS_SEAT0=1\nSESSIONS=\n") << 0644 << false << false
                                       << int(LogindSeat::NoneActive) << 0u;
    // An empty array is not a null one: this row makes a file of no bytes, the next makes none.
    QTest::newRow("empty") << QByteArray("") << 0644 << false << false << int(LogindSeat::NoneActive) << 0u;
    QTest::newRow("no file") << QByteArray() << 0 << false << false << int(LogindSeat::NoLogind) << 0u;
    QTest::newRow("a link to logind's file") << logind << 0644 << false << true << int(LogindSeat::Unusable) << 0u;
    QTest::newRow("another user's") << logind << 0644 << true << false << int(LogindSeat::Unusable) << 0u;
    QTest::newRow("writable by everyone") << logind << 0666 << false << false << int(LogindSeat::Unusable) << 0u;
    // The padding alone is kMaxBytes long, so the file exceeds the limit although its beginning is
    // valid.
    QTest::newRow("too large") << logind + QByteArray(int(LogindSeat::kMaxBytes), '#') << 0644 << false << false
                               << int(LogindSeat::Unusable) << 0u;
    QTest::newRow("a negative uid") << QByteArray("ACTIVE_UID=-5\n") << 0644 << false << false
                                    << int(LogindSeat::Unusable) << 0u;
    QTest::newRow("no uid") << QByteArray("ACTIVE_UID=\n") << 0644 << false << false << int(LogindSeat::Unusable) << 0u;
    QTest::newRow("the kernel's no-uid") << QByteArray("ACTIVE_UID=4294967295\n") << 0644 << false << false
                                         << int(LogindSeat::Unusable) << 0u;
    // This is 1000 * 2^32. Cut to 32 bits it would become 0 and name root as the active user, so
    // the range must be checked before narrowing.
    QTest::newRow("past 32 bits") << QByteArray("ACTIVE_UID=4294967296000\n") << 0644 << false << false
                                  << int(LogindSeat::Unusable) << 0u;
    QTest::newRow("trailing words") << QByteArray("ACTIVE_UID=1000 0\n") << 0644 << false << false
                                    << int(LogindSeat::Unusable) << 0u;
    // Neither the first nor the last line wins; a repeated key rejects the file.
    QTest::newRow("two active users") << QByteArray("ACTIVE_UID=1000\nACTIVE_UID=0\n") << 0644 << false << false
                                      << int(LogindSeat::Unusable) << 0u;
}

void TestLogindSeat::seatFiles()
{
    QFETCH(QByteArray, text);
    QFETCH(int, mode);
    QFETCH(bool, otherOwner);
    QFETCH(bool, link);
    QFETCH(int, state);
    QFETCH(uint, uid);
    // Files made here belong to the effective user, so without root even the good rows would be
    // refused.
    if (geteuid() != 0)
        QSKIP("needs root: only root's seat files are logind's");

    QTemporaryDir folder;
    const QString real = folder.filePath("real");
    const QString seat = folder.filePath("seat0");
    if (!text.isNull()) {
        QFile file(real);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(text), qint64(text.size()));
        file.close();
        // Set explicitly, because the mode a new file gets depends on the process's umask.
        QCOMPARE(::chmod(QFile::encodeName(real).constData(), mode_t(mode)), 0);
        if (otherOwner)
            QCOMPARE(::chown(QFile::encodeName(real).constData(), 65534, 65534), 0);
        // For a link the good file stays at its own path and the seat path points to it, so only
        // the link itself can be the cause of a refusal.
        QVERIFY(link ? QFile::link(real, seat) : QFile::rename(real, seat));
    }
    const LogindSeat::Reading reading = LogindSeat(seat).read();
    QCOMPARE(int(reading.state), state);
    QCOMPARE(reading.uid, uid);
    // A reason is given exactly when the file is unusable; a missing file or an idle seat gives
    // none.
    QCOMPARE(reading.reason.isEmpty(), state != LogindSeat::Unusable);
}

QTEST_GUILESS_MAIN(TestLogindSeat)
#include "tst_logindseat.moc"
