// The TUIO app's command line: which arguments become which overrides, which print the usage as
// help and which refuse the run with it, and where each text goes.
// The driver is fakevornapi's, empty, so every key without an override reads its default.

#include "fakevornapi.h"
#include "outputcapture.h"

#include "platform/commandwords.h"

#include "vorn-tuio/tuiooptions.h"
#include "vorn-tuio/tuioprefs.h"

#include <QtTest>

using namespace vorntuio;

// Runs parseOptions, usageText and parseOnOff against tables of inputs and expected results. Qt
// Test fills a table from each _data slot and then calls the slot of the same name once per row.
// What parseOptions stores outlives the call as preference overrides, so options() reads them back
// through hasPrefOverride and getPref, and init() empties them between rows. Both output streams
// are captured around the call, which lets a row check the exit status, the printed text and the
// overrides together.
class TestTuioOptions : public QObject
{
    Q_OBJECT
private slots:
    // Called before each row, not just once per slot. Otherwise the port 4000 set by "host and
    // port" would still be found in "long host", which expects the host alone.
    void init() { clearPrefOverrides(); }
    void options_data();
    void options();
    void usageText();
    void onOffValues_data();
    void onOffValues();
};

void TestTuioOptions::options_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status"); // -1: the app runs
    QTest::addColumn<QString>("why"); // the reason line on standard error; empty: none
    // key=value of each override after the run, in the order of the keys below ("|" joins list
    // items)
    QTest::addColumn<QStringList>("overrides");

    // parseOptions returns an empty optional when the app is to run; options() maps that to -1 so
    // that the column can be a plain int.
    const int run = -1;
    const int refused = CommandWords::kRefused;
    QTest::newRow("none") << QStringList() << run << QString() << QStringList();
    QTest::newRow("-h") << QStringList{"-h"} << 0 << QString() << QStringList();
    // Help leaves no override behind, not even that of the "-i" before it. A refusal differs: in
    // "-b last" the "-i" read before the faulty argument stays in force.
    QTest::newRow("--help after options") << QStringList{"-i", "--help"} << 0 << QString() << QStringList();
    // Help wins over an earlier unknown option: status 0 and no reason line.
    QTest::newRow("help after an error") << QStringList{"-x", "-h"} << 0 << QString() << QStringList();
    QTest::newRow("host and port") << QStringList{"-b", "10.0.0.2", "--port", "4000"} << run << QString()
                                   << QStringList{"tuio host=10.0.0.2", "tuio port=4000"};
    QTest::newRow("long host") << QStringList{"--bind-address", "localhost"} << run << QString()
                               << QStringList{"tuio host=localhost"};
    // A port that is not a number is no refusal: it is stored as 0.
    QTest::newRow("port not a number") << QStringList{"-p", "abc"} << run << QString() << QStringList{"tuio port=0"};
    QTest::newRow("-p last") << QStringList{"-p"} << refused << "\"-p\" needs a value" << QStringList();
    QTest::newRow("-b last") << QStringList{"-i", "-b"} << refused << "\"-b\" needs a value"
                             << QStringList{"tuio show icon=false"};
    QTest::newRow("-I after -i") << QStringList{"-i", "-I"} << run << QString() << QStringList{"tuio show icon=true"};
    QTest::newRow("-i after -I") << QStringList{"--force-icon", "--no-icon"} << run << QString()
                                 << QStringList{"tuio show icon=false"};
    QTest::newRow("on/off values") << QStringList{"-m", "OFF", "--hide-cursor", "1", "-r", "On"} << run << QString()
                                   << QStringList{"tuio mouse emulation=false", "tuio hide cursor=true",
                                                  "tuio send packets at vorn rate=true"};
    QTest::newRow("-m 2") << QStringList{"-m", "2"} << refused << "\"-m\" takes on, off, 1 or 0, not \"2\""
                          << QStringList();
    QTest::newRow("-c yes") << QStringList{"-c", "yes"} << refused << "\"-c\" takes on, off, 1 or 0, not \"yes\""
                            << QStringList();
    QTest::newRow("-r last") << QStringList{"-r"} << refused << "\"-r\" needs a value" << QStringList();
    // "-n" takes words until one that is an option, here "-p". The port is expected first although
    // it was given last, because the list follows the order of the keys in options().
    QTest::newRow("names up to the next option") << QStringList{"-n", "Safari", "Game", "-p", "5000"} << run << QString()
                                                 << QStringList{"tuio port=5000",
                                                                "tuio apps without mouse emulation=Safari|Game"};
    // An option right after "-n" gives an override with an empty list, which is not the same as no
    // override; "-i" is still read as an option. With nothing at all after "-n" the run is
    // refused.
    QTest::newRow("-n then an option: no names") << QStringList{"--no-mouse-in-apps", "-i"} << run << QString()
                                                 << QStringList{"tuio show icon=false",
                                                                "tuio apps without mouse emulation="};
    QTest::newRow("-n last") << QStringList{"-n"} << refused << "\"-n\" needs a value" << QStringList();
    // macOS may pass such an argument when it launches an app, so it is skipped and reading goes
    // on with "-i".
    QTest::newRow("process serial number") << QStringList{"-psn_0_12345", "-i"} << run << QString()
                                           << QStringList{"tuio show icon=false"};
    QTest::newRow("-psn alone is unknown") << QStringList{"-psn"} << refused << "unknown option \"-psn\""
                                           << QStringList();
    // The value is skipped with its option. Left in place, "YES" would be refused as not an
    // option, as "4000" is below.
    QTest::newRow("document revisions mode") << QStringList{"-NSDocumentRevisionsDebugMode", "YES", "-p", "1"} << run
                                             << QString() << QStringList{"tuio port=1"};
    QTest::newRow("document revisions mode last") << QStringList{"-NSDocumentRevisionsDebugMode"} << refused
                                                  << "\"-NSDocumentRevisionsDebugMode\" needs a value" << QStringList();
    QTest::newRow("not an option") << QStringList{"4000"} << refused << "\"4000\" is not an option" << QStringList();
    QTest::newRow("unknown option") << QStringList{"-x"} << refused << "unknown option \"-x\"" << QStringList();
    QTest::newRow("later overrides earlier") << QStringList{"-p", "1", "-p", "2"} << run << QString()
                                             << QStringList{"tuio port=2"};
}

void TestTuioOptions::options()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, why);
    QFETCH(QStringList, overrides);

    // The first entry stands for the program name. These byte arrays own the text that argv merely
    // points into, so they must live until parseOptions returns.
    QList<QByteArray> bytes{"VORN TUIO"};
    for (const QString& argument : arguments)
        bytes << argument.toLocal8Bit();
    QVector<const char*> argv;
    for (const QByteArray& b : bytes)
        argv << b.constData();
    OutputCapture output(STDOUT_FILENO);
    OutputCapture errors(STDERR_FILENO);
    const std::optional<int> answer = parseOptions(argv.size(), argv.data());
    // Both texts are taken before the first check, so nothing Qt Test prints about a failure can
    // get into them.
    const QByteArray printed = output.text();
    const QByteArray reported = errors.text();
    QCOMPARE(answer.value_or(-1), status);
    // The usage goes with the help to standard output, with a refusal to standard error.
    const QByteArray usage = vorntuio::usageText().toLocal8Bit();
    QCOMPARE(printed, status == 0 ? usage : QByteArray());
    // For "-p" alone this is the line: VORN TUIO: "-p" needs a value, followed by the whole usage.
    // When the app runs, both streams must stay empty.
    QCOMPARE(reported, why.isEmpty() ? QByteArray() : "VORN TUIO: " + why.toLocal8Bit() + '\n' + usage);

    QStringList found;
    // This order fixes the order of the expected strings. No row expects the last two keys, so an
    // option that set one of them would fail the comparison.
    const std::pair<const char*, uint> keys[] = {
        {kTuioHost, PrefTypeString},       {kTuioPort, PrefTypeInt},          {kTuioShowIcon, PrefTypeBool},
        {kTuioMouseEmulation, PrefTypeBool}, {kTuioHideCursor, PrefTypeBool}, {kTuioVornRate, PrefTypeBool},
        {kTuioNoMouseApps, PrefTypeList},  {kTuioOwnHosts, PrefTypeBool},      {kTuioDivideX, PrefTypeBool},
    };
    for (const auto& key : keys) {
        if (!hasPrefOverride(key.first))
            continue;
        const QVariant value = getPref(key.first, key.second, 7);
        // Booleans become "true" or "false", and an empty list leaves nothing after the equals
        // sign.
        const QString text = key.second == PrefTypeList ? value.toStringList().join('|') : value.toString();
        found << QString::fromLatin1(key.first) + '=' + text;
    }
    QCOMPARE(found, overrides);
}

void TestTuioOptions::usageText()
{
    // The namespace is needed: inside this class the bare name means the test slot itself.
    const QString usage = vorntuio::usageText();
    QVERIFY(usage.startsWith("Usage:  VORN TUIO [OPTIONS]\nOptions:\n"));
    QVERIFY(usage.endsWith(" -h, --help              Displays this message\n"));
    QVERIFY(usage.contains("will be\n                         be hidden during touches.\n"));
    QVERIFY(usage.contains(" -r, --use-vorn-rate\t Specify 1 or 0"));
    // The text ends with a line break, so this is its number of lines; adding or removing a line
    // of usage means changing it here.
    QCOMPARE(usage.count('\n'), 18);
}

void TestTuioOptions::onOffValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected"); // -1 refused

    // Case does not matter for the words, and beyond them just the digits 1 and 0 count: "true"
    // and an empty text are refused.
    QTest::newRow("on") << "on" << 1;
    QTest::newRow("OFF") << "OFF" << 0;
    QTest::newRow("oN") << "oN" << 1;
    QTest::newRow("1") << "1" << 1;
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("2") << "2" << -1;
    QTest::newRow("-1") << "-1" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("true") << "true" << -1;
}

void TestTuioOptions::onOffValues()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    bool value = false;
    const bool parsed = parseOnOff(text, &value);
    QCOMPARE(parsed, expected >= 0);
    // After a refusal the value is not looked at, so the test promises nothing about what it then
    // holds.
    if (parsed)
        QCOMPARE(int(value), expected);
}

// Creates a QCoreApplication, enough for a test without widgets, so no display is needed.
QTEST_GUILESS_MAIN(TestTuioOptions)
#include "tst_tuiooptions.moc"
