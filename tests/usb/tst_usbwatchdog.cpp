// The USB watchdog with short intervals: a pass that stalls (the installation's stall marker)
// runs a temporary recovery script with "usbenum", at most once per spacing and never in the
// first spacing after its first look; event names are matched exactly.

#include "usbtest.h"

#include "vorn/watchdogthread.h"

#include "platform/pathmapper.h"

#include <QtTest>

using usbtest::Rig;

namespace {
const int kTickMs = 40;
const int kSpacingMs = 500;

// The script writes its argument and the time of its start, one line each run.
QString WriteScript(const QString& logName)
{
    const QString log = TestFramework::root() + QLatin1Char('/') + logName;
    const QByteArray script = "echo \"$1 $(date +%s%3N)\" >> '" + log.toLocal8Bit() + "'\n";
    TestFramework::writeFile(PathMapper::map(QString::fromLatin1(WatchdogThread::kRecoveryScript)), script);
    return log;
}

QStringList Runs(const QString& log)
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Makes the next pass sleep for ms.
void StallNextPass(int ms)
{
    VORN_libusb::SetStallMarkerSleepMs(ms);
    TestFramework::writeFile(PathMapper::map(QString::fromLatin1(VORN_libusb::kStallMarker)), QByteArray());
    VORN_libusb::TriggerEnumeration(0);
}
}

class TestUsbWatchdog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void stalledPassRunsTheScript();
    void notInTheFirstSpacing();
    void eventNamesAreExact();
};

void TestUsbWatchdog::initTestCase()
{
    inputtest::initDatabase();
    usbtest::ShortIntervals();
    usbtest::SetGlobal(QStringLiteral("usb.enum_time_secs"), QStringLiteral("3600"));
    usbtest::SetGlobal(QStringLiteral("disable_initial_claim_device"), QStringLiteral("1"));
    WatchdogThread::theTickMs = kTickMs;
    WatchdogThread::theSpacingMs = kSpacingMs;
    VORN_libusb::SetEnumStallMs(100);
}

void TestUsbWatchdog::stalledPassRunsTheScript()
{
    usbtest::SetGlobal(QStringLiteral("watchdog.events"), QStringLiteral(" usbenum , maxreaderrors,"));
    const QString log = WriteScript(QStringLiteral("stalled.log"));
    Rig rig;
    QVERIFY(rig.start());
    QTest::qWait(kSpacingMs + 2 * kTickMs);

    StallNextPass(1800);
    QTRY_VERIFY_WITH_TIMEOUT(Runs(log).size() >= 3, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(rig.usb->listsFreed(), 2, 5000);
    // Once the pass has ended nothing more runs.
    QTest::qWait(kSpacingMs + 4 * kTickMs);
    const QStringList runs = Runs(log);
    QVERIFY2(runs.size() <= 5, qPrintable(runs.join(QLatin1Char('|'))));
    qint64 previous = 0;
    for (const QString& run : runs) {
        const QStringList fields = run.split(QLatin1Char(' '));
        QCOMPARE(fields.value(0), QStringLiteral("usbenum"));
        const qint64 at = fields.value(1).toLongLong();
        // Started no sooner than one spacing after the one before (the shell's own start aside).
        if (previous)
            QVERIFY2(at - previous >= kSpacingMs - 100, qPrintable(run));
        previous = at;
    }
}

void TestUsbWatchdog::notInTheFirstSpacing()
{
    usbtest::SetGlobal(QStringLiteral("watchdog.events"), QStringLiteral("usbenum"));
    const QString log = WriteScript(QStringLiteral("early.log"));
    Rig rig;
    QVERIFY(rig.start());
    StallNextPass(kSpacingMs / 2);
    QTRY_COMPARE_WITH_TIMEOUT(rig.usb->listsFreed(), 2, 5000);
    QTest::qWait(2 * kTickMs);
    QVERIFY(Runs(log).isEmpty());
}

void TestUsbWatchdog::eventNamesAreExact()
{
    usbtest::SetGlobal(QStringLiteral("watchdog.events"), QStringLiteral("USBENUM"));
    const QString log = WriteScript(QStringLiteral("capitals.log"));
    Rig rig;
    QVERIFY(rig.start());
    QTest::qWait(kSpacingMs + 2 * kTickMs);
    StallNextPass(3 * kSpacingMs / 2);
    QTRY_COMPARE_WITH_TIMEOUT(rig.usb->listsFreed(), 2, 5000);
    QTest::qWait(200);
    QVERIFY(Runs(log).isEmpty());
}

QTEST_MAIN(TestUsbWatchdog)
#include "tst_usbwatchdog.moc"
