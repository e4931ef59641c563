// The utility's command line against the real daemon: the command table's word counts and
// outcomes, the usage text and its sections, the connection wait with no daemon, the choice of
// the GUI application for the screen commands (and their error without a display), and the
// shared hexadecimal and message routines.

#include "utilstest.h"

#include "appkit/utilsbase/messageoutput.h"
#include "utils/utilscommands.h"
#include "utils/utilsparser.h"

#include <QElapsedTimer>

using namespace utilstest;

namespace {
// The same number is written out as "3" in the command lines below, so the two have to change
// together.
const unsigned char kDevice = 3;

// A newline follows each element, the last one included, and an empty element makes a blank line.
// The lists below rely on this for the blank lines at their start and end.
QByteArray Lines(const QList<QByteArray>& lines)
{
    QByteArray text;
    for (const QByteArray& line : lines)
        text += line + '\n';
    return text;
}

// The text is compared byte for byte, so the padding inside the braces counts. With full set to
// false it is what the utility prints when no device calls for an option section; with true it has
// the two touch_threshold lines as well.
QByteArray UsageText(bool full)
{
    QList<QByteArray> lines{
        "",
        "SYNTAX: vornutils {adddevice <id> [name]                               }",
        "                  {bootlog [on|off]                                    }",
        "                  {connections                                         }",
        "                  {deldevice handle                                    }",
        "                  {devices                                             }",
        "                  {diag[nostics]                                       }",
        "                  {export <devices> <names> <file>                     }",
        "                  {filedebug {0 | 1 | 2 | 3}                           }",
        "                  {help <setting>                                      }",
        "                  {hidmode on [vid pid]                          }",
        "                  {hidmode off [wait]                                }",
        "                  {import <filename>                                   }",
        "                  {monitors                                            }",
        "                  {pnpinfo                                             }",
        "                  {playback <fn>   (20 ms a line; posts no touch)      }",
        "                  {playbackraw <fn>                                    }",
        "                  {record <fn>     (touch positions until 10 s idle)   }",
        "                  {recordraw                                           }",
        "                  {supported                                           }",
        "                  {unload                                              }",
        "                  {usbdevices                                          }",
        "                  {version                                             }",
        "                  {[<device selector>]   ",
        "                      {calibrate                                       }}",
        "                      {calibreport                                     }}",
        "                      {digitizer_events|de                             }}",
        "                      {events|ev [types]                               }}",
        "                      {get <name|pattern>                              }}",
        "                      {hidgetfeature <interface> <report_id> <length>  }}",
        "                      {hidsetfeature <interface> <data>                }}",
        "                      {readeeprom <address> <length>                   }}",
        "                      {readeepromcal                                   }}",
        "                      {remove <name>                                   }}",
        "                      {selftest <waitsecs> calibrate|circle            }}",
        "                      {set[+|-] <name> <value>                         }}",
        "                      {setall <name> <value>                           }}",
        "                      {toolbar_events|te                               }}",
    };
    // These lines belong in the middle of the text, ahead of writeeeprom, so they cannot simply be
    // appended as the section from TrsSection is.
    if (full) {
        lines << "                      {tpkset}{touch_threshold} <val>"
              << "                      {weidaset}{touch_threshold} <val>";
    }
    lines << "                      {writeeeprom <address> <data ...>                }}"
          << ""
          << ""
          << "device selector syntax: {device <handle>}"
          << "                        {connected      }"
          << "                        {nodevice       }"
          << ""
          << "exit status: 0 success, 255 failure or usage error; 1 success of bootlog, diag <test>,"
          << "             filedebug, get, recordraw, unload and usbdevices"
          << ""
          << "";
    return Lines(lines);
}

// This section goes after the complete usage text, behind its closing blank lines. It is kept
// apart from UsageText because a usage error shows it only when a device has that protocol, while
// help and an unknown command always show it.
QByteArray TrsSection()
{
    return Lines({
        "                                       {trsset}{touch_threshold         } <val>",
        "                                       {trsget}{family_code             }",
        "                                               {touch_gain              }",
        "                                               {touch_detect_integration}",
        "                                               {adapt_threshold         }",
        "                                               {filter_limit            }",
        "                                               {reported_touches        }",
        "                                               {switch_xy               }",
        "                                               {invert_x                }",
        "                                               {invert_y                }",
        "                                               {x_resolution            }",
        "                                               {y_resolution            }",
        "                                               {matrix_size             }",
        "                                               {firmware_version        }",
        "                                               {status                  }",
        "                                       {trs_create_gld_refs             }",
        "                                       {trsdebug}{refs                  }",
        "                                       {trs_mxt_fw_update <file>        }",
        "                                       {trsrecalibrate                  }",
        "                                       {trsrestart                      }",
        "                                       {trsisp                          }",
        "                                       {trsselftest                     }",
    });
}

// The tests write their words as QStringList, the form a data column and a started utility take;
// NeedsScreens wants them as Words, each one in UTF-8.
Words WordsOf(const QStringList& list)
{
    Words words;
    for (const QString& word : list)
        words << word.toUtf8();
    return words;
}
}

// One daemon serves the whole class, so a test that changes a setting has to put it back for the
// tests after it. Some tests start the utility as a program, others call its routines inside this
// process and capture what they print.
class TestUtilsCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void commandTable_data();
    void commandTable();
    void usageSections();
    void withoutDaemon();
    void screenCommandsChooseTheGuiForm_data();
    void screenCommandsChooseTheGuiForm();
    void screenCommandsWithoutDisplay();
    void hexDataIn_data();
    void hexDataIn();
    void hexDataOut();
    void messageHandler();

private:
    // Set in initTestCase and null if the start failed, which cleanupTestCase has to allow for
    // because QtTest runs it even then.
    std::unique_ptr<DaemonProcess> theDaemon;
};

void TestUtilsCommandLine::initTestCase()
{
    // The row gives the database a connection whose id is kDevice. Without it the settings written
    // below and the selector device 3 would have no device to refer to.
    theDaemon = StartDaemon([](DaemonProcess& daemon) {
        sqlOnFile(daemon.databaseFile(),
                  {QStringLiteral("insert into vorn_connection (id, id_vorn_controller, connection_key) values (%1, 2, 'virtual.a')")
                       .arg(kDevice)});
    });
    QVERIFY(theDaemon);
}

void TestUtilsCommandLine::cleanupTestCase()
{
    // The library's connection from this process is closed while the daemon still runs, and only
    // then is the daemon stopped.
    HXApiClose();
    if (theDaemon)
        QVERIFY(theDaemon->stop());
}

// A row holds the words, the exit status and the exact text of both streams. Wrong word counts put
// the usage text on standard output with 255; a word in no row puts everything on the error
// stream, also with 255.
void TestUtilsCommandLine::commandTable_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    const QByteArray usage = UsageText(false);
    // The error line names the word that was not found, and the full text with all option sections
    // follows it on the same stream.
    const auto unknown = [](const char* word) {
        return "vornutils: unknown command \"" + QByteArray(word) + "\"\n" + UsageText(true) + TrsSection();
    };
    QTest::newRow("no words") << QStringList() << 255 << usage << QByteArray();
    // A misspelt command is a failure, not a command done; the text goes with the error.
    QTest::newRow("word in no row") << QStringList{"nosuchword"} << 255 << QByteArray() << unknown("nosuchword");
    QTest::newRow("words compared with their case") << QStringList{"Devices"} << 255 << QByteArray()
                                                    << unknown("Devices");
    // Being in the usage text does not make a word a command: hidmode is listed there, and this
    // build still answers that it is unknown.
    QTest::newRow("listed in the usage text only") << QStringList{"hidmode", "on"} << 255 << QByteArray()
                                                   << unknown("hidmode");
    // The message names nosuchword and not device, because the selector and its handle are taken
    // off before the command is looked up.
    QTest::newRow("in no row after a selector") << QStringList{"device", "3", "nosuchword"} << 255 << QByteArray()
                                                << unknown("nosuchword");
    // Help is every word the utility takes, its options' sections with it.
    QTest::newRow("-h") << QStringList{"-h"} << 0 << UsageText(true) + TrsSection() << QByteArray();
    // Words after the option are ignored: the devices command does not run and only the help is
    // printed.
    QTest::newRow("--help") << QStringList{"--help", "devices"} << 0 << UsageText(true) + TrsSection() << QByteArray();
    QTest::newRow("help takes a setting") << QStringList{"help"} << 255 << usage << QByteArray();
    QTest::newRow("one word too many") << QStringList{"devices", "x"} << 255 << usage << QByteArray();
    QTest::newRow("adddevice alone") << QStringList{"adddevice"} << 255 << usage << QByteArray();
    QTest::newRow("adddevice with too many") << QStringList{"adddevice", "2", "a", "b"} << 255 << usage << QByteArray();
    QTest::newRow("deldevice alone") << QStringList{"deldevice"} << 255 << usage << QByteArray();
    QTest::newRow("pointeroff with a word") << QStringList{"pointeroff", "x"} << 255 << usage << QByteArray();
    // One word is enough for this command and none is a usage error. The status 0 with no output
    // shows only that the count was accepted.
    QTest::newRow("toolbaron with one word") << QStringList{"toolbaron", "1"} << 0 << QByteArray() << QByteArray();
    QTest::newRow("toolbaron alone") << QStringList{"toolbaron"} << 255 << usage << QByteArray();
    QTest::newRow("dump4hxa with one word") << QStringList{"dump4hxa", "x"} << 0 << QByteArray() << QByteArray();
    QTest::newRow("testing takes any words") << QStringList{"testing", "a", "b", "c"} << 0 << QByteArray() << QByteArray();
    QTest::newRow("usbdetach takes any words") << QStringList{"usbdetach", "now"} << 0 << QByteArray() << QByteArray();
    QTest::newRow("usbattach") << QStringList{"usbattach"} << 0 << QByteArray() << QByteArray();
    QTest::newRow("wait4install with the daemon up") << QStringList{"wait4install"} << 0 << QByteArray() << QByteArray();
    QTest::newRow("uninstall") << QStringList{"uninstall"} << 0 << QByteArray() << QByteArray();
    // Here the command itself finds that the name is missing. The outcome has to be the same as
    // for a count refused by the table.
    QTest::newRow("a handler tests its own count") << QStringList{"get"} << 255 << usage << QByteArray();
    // Alone, this word prints the same text as --help and to the same stream, but ends with 255
    // where --help ends with 0.
    QTest::newRow("fullhelp") << QStringList{"fullhelp"} << 255 << UsageText(true) + TrsSection() << QByteArray();
    // In front of a command it prints nothing, and the command after it runs with its own outcome.
    QTest::newRow("fullhelp before a command") << QStringList{"fullhelp", "toolbaroff", "2"} << 0 << QByteArray() << QByteArray();
}

void TestUtilsCommandLine::commandTable()
{
    QFETCH(QStringList, words);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    const Run result = run(*theDaemon, words);
    // QCOMPARE leaves the function at the first difference, so the texts come before the status: a
    // wrong message says more about a failure than a wrong number.
    QCOMPARE(result.out, out);
    QCOMPARE(result.err, err);
    QCOMPARE(result.status, status);
}

void TestUtilsCommandLine::usageSections()
{
    // Each section follows the protocol of a device present, compared in lower case.
    QCOMPARE(HXApiSetSetting(kDevice, "eeprom.protocol", "TRS", 1), 1);
    // The value was stored as TRS in capitals, while the last part of this test stores tpk in
    // small letters. With the first, the whole section follows the usage text.
    Run result = run(*theDaemon, {});
    QCOMPARE(result.out, UsageText(false) + TrsSection());

    // The new value replaces the old one, so the TRS section has to disappear as the tpkset line
    // appears.
    QCOMPARE(HXApiSetSetting(kDevice, "eeprom.protocol", "tpk", 1), 1);
    result = run(*theDaemon, {});
    QByteArray expected = UsageText(false);
    // UsageText(true) cannot serve here, since it holds the weidaset line too. Only one line
    // begins with this text, so the replacement puts tpkset in exactly one place, just above
    // writeeeprom.
    expected.replace("                      {writeeeprom",
                     "                      {tpkset}{touch_threshold} <val>\n                      {writeeeprom");
    QCOMPARE(result.out, expected);

    // Removing the setting also restores the state for later tests: hexDataIn expects the usage
    // text without any section.
    QCOMPARE(HXApiRemove(kDevice, "eeprom.protocol"), 1);
    result = run(*theDaemon, {});
    QCOMPARE(result.out, UsageText(false));
}

void TestUtilsCommandLine::withoutDaemon()
{
    // A root and a port, but no daemon on it: every line ends after the whole wait.
    DaemonProcess absent;
    // The object supplies a root and a port but is never started, so nothing answers on that port.
    QVERIFY(absent.isValid());
    QVERIFY(LibraryTarget::prepare(absent));
    // The empty line is included on purpose. With a daemon it prints the usage text, whose
    // sections depend on the devices present, so it needs the connection as well.
    const QList<QStringList> lines{{}, {"devices"}, {"unload"}, {"device", "2", "get", "x"}};
    QElapsedTimer timer;
    timer.start();
    // All the utilities are created before the first one is finished, so that their waits can
    // overlap and the test need not take four waits in a row.
    std::vector<std::unique_ptr<Utility>> running;
    for (const QStringList& words : lines)
        running.push_back(std::make_unique<Utility>(absent, words));
    // The message names where the library looked, so that a port mix-up shows.
    const QByteArray error = "Unable to open connection to driver (No connection to the driver at 127.0.0.1 port "
                             + QByteArray::number(absent.port()) + ": Connection refused)\n";
    for (size_t i = 0; i < running.size(); ++i) {
        const Run result = running[i]->finish();
        QCOMPARE(result.err, error);
        QCOMPARE(result.out, QByteArray());
        QCOMPARE(result.status, 255);
    }
    // The limit is in milliseconds and covers the whole group. There is no upper limit, so a slow
    // machine does not fail the test.
    QVERIFY2(timer.elapsed() >= 3000, qPrintable(QString::number(timer.elapsed())));
}

void TestUtilsCommandLine::screenCommandsChooseTheGuiForm_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<bool>("screens");

    QTest::newRow("monitors") << QStringList{"monitors"} << true;
    // The selector in front must be skipped before the command is judged, whether it is one word
    // as here or two as in the next row.
    QTest::newRow("monitors after a selector") << QStringList{"nodevice", "monitors"} << true;
    QTest::newRow("diag after a selector") << QStringList{"device", "2", "diag"} << true;
    QTest::newRow("diagnostics") << QStringList{"diagnostics"} << true;
    // A position has to be matched against the desktop's screens to find its monitor. The number 2
    // in the row below is already the answer and needs no screens.
    QTest::newRow("monitor number by position") << QStringList{"set", "monitor_number", "(1440,0)"} << true;
    QTest::newRow("monitor number by number") << QStringList{"set", "monitor_number", "2"} << false;
    // The parentheses alone do not decide: the same value for a setting other than monitor_number
    // is plain text.
    QTest::newRow("another setting by position") << QStringList{"set", "x", "(1440,0)"} << false;
    QTest::newRow("devices") << QStringList{"devices"} << false;
    QTest::newRow("no words") << QStringList() << false;
}

void TestUtilsCommandLine::screenCommandsChooseTheGuiForm()
{
    QFETCH(QStringList, words);
    QFETCH(bool, screens);
    // The decision is made from the words alone, so this test needs neither the daemon nor a
    // started utility.
    QCOMPARE(NeedsScreens(WordsOf(words)), screens);
}

void TestUtilsCommandLine::screenCommandsWithoutDisplay()
{
    // With the offscreen platform the screens come from the GUI form, whatever word names them.
    Run result = run(*theDaemon, {"nodevice", "monitors"});
    // The offscreen platform offers a single screen, hence the count of 1 in the expected text.
    QCOMPARE(result.status, 0);
    QVERIFY2(result.out.startsWith("VORN monitor layout information\n  found 1 monitors\n"), result.out.constData());

    // QT_QPA_PLATFORM has to go along with the display variables. Left at offscreen it would
    // supply a screen, and the error under test would not appear.
    const auto withoutDisplay = [](QProcessEnvironment& environment) {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
    };
    // A Wayland session without XWayland has no screens for the utility either (Qt would abort).
    const auto waylandWithoutX = [&](QProcessEnvironment& environment) {
        // Everything is removed first and then only the Wayland variables are set, so DISPLAY
        // stays unset whatever the session running the test has.
        withoutDisplay(environment);
        environment.insert("WAYLAND_DISPLAY", "wayland-vorn-test");
        environment.insert("XDG_SESSION_TYPE", "wayland");
    };
    // The value is read before the failing commands and compared after them, to show that a
    // refused set leaves the stored monitor number alone.
    const QString before = HXApiGetSetting(kDevice, QStringLiteral("monitor_number"));
    const QByteArray error = "No X display: the desktop's screens cannot be read (DISPLAY is not set)\n";
    using Session = std::function<void(QProcessEnvironment&)>;
    // The second command would write a setting if it got through. Its position makes it a screen
    // command, so it has to end with the same error as monitors.
    const QList<QStringList> commands{{"monitors"}, {"device", "3", "set", "monitor_number", "(0,0)"}};
    for (const Session& session : QList<Session>{withoutDisplay, waylandWithoutX}) {
        for (const QStringList& words : commands) {
            // The session function edits the environment of this one utility. The test's own
            // process and the daemon keep theirs.
            result = Utility(*theDaemon, words, session).finish();
            QCOMPARE(result.err, error);
            QCOMPARE(result.out, QByteArray());
            QCOMPARE(result.status, 255);
        }
    }
    QCOMPARE(HXApiGetSetting(kDevice, QStringLiteral("monitor_number")), before);
}

void TestUtilsCommandLine::hexDataIn_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    QTest::newRow("one pair") << QByteArray("F2") << QByteArray("\xF2") << QByteArray() << QByteArray();
    QTest::newRow("either case") << QByteArray("f2a0B1") << QByteArray("\xF2\xA0\xB1") << QByteArray() << QByteArray();
    // An odd number of digits has its own message on the error stream, while a wrong character
    // brings the usage text on standard output. In both cases no bytes are returned.
    QTest::newRow("odd length") << QByteArray("F") << QByteArray() << QByteArray() << QByteArray("Data format error\n");
    // F2 is a valid pair, yet the result is empty: one bad character discards the bytes before it
    // as well.
    QTest::newRow("not hexadecimal") << QByteArray("F2G1") << QByteArray() << UsageText(false) << QByteArray();
    // The length is even, so this gets past a length test, and a general number parser would
    // accept the sign. Both characters of a pair have to be digits.
    QTest::newRow("a sign is no digit") << QByteArray("-1") << QByteArray() << UsageText(false) << QByteArray();
    // Empty text is not an error and prints nothing. An empty result alone therefore does not tell
    // a caller that the input was wrong.
    QTest::newRow("empty") << QByteArray() << QByteArray() << QByteArray() << QByteArray();
}

void TestUtilsCommandLine::hexDataIn()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QByteArray result;
    // The routine returns its bytes and also prints, so the lambda stores the bytes in result by
    // reference while inProcess collects both streams. Its return value stands for an exit status
    // and is not checked here.
    const Run printed = inProcess([&] {
        result = HexDataIn(text);
        return 0;
    });
    // Compared as hexadecimal text so that a failure shows readable digits for bytes such as F2
    // that are not printable.
    QCOMPARE(result.toHex(), bytes.toHex());
    QCOMPARE(printed.out, out);
    QCOMPARE(printed.err, err);
}

void TestUtilsCommandLine::hexDataOut()
{
    const unsigned char bytes[] = {0x0A, 0xFF, 0x00};
    const Run printed = inProcess([&] {
        HexDataOut(bytes, 3);
        return 0;
    });
    // Each byte is two capital digits and a space, the last byte included, and then a newline. 0A
    // keeps its leading zero.
    QCOMPARE(printed.out, QByteArray("0A FF 00 \n"));
}

void TestUtilsCommandLine::messageHandler()
{
    // The handler is global to the process, so the one in place is kept to be put back after the
    // messages.
    const QtMessageHandler previous = qInstallMessageHandler(myMessageOutput);
    const Run printed = inProcess([] {
        // The logger is given its place in the source by hand. The usual macros may leave file and
        // line out in a release build, and the expected text has to be the same in every build.
        QMessageLogger logger("place.cpp", 12, "Function()");
        logger.critical("broken %d", 1);
        logger.info("told");
        // Debug and warning messages are dropped, although a warning ranks above the info message
        // that is shown. The expected text has just the other two.
        logger.debug("not shown");
        logger.warning("not shown either");
        return 0;
    });
    // Restored before the comparisons: a failing QCOMPARE returns at once and would otherwise
    // leave this handler in place for whatever runs next.
    qInstallMessageHandler(previous);
    QCOMPARE(printed.err, QByteArray("Critical: broken 1 (place.cpp:12, Function())\nInfo: told (place.cpp:12, Function())\n"));
    QCOMPARE(printed.out, QByteArray());
}

QTEST_MAIN(TestUtilsCommandLine)
#include "tst_utilscommandline.moc"
