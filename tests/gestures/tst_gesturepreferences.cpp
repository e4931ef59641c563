// The gestures app's preference cache and typed preferences, its application lists and its
// profile export, against the real daemon's settings; a second client (ProbeClient) sees what
// was stored.

#include "daemonlink.h"
#include "fakegestureshell.h"
#include "probeclient.h"

#include "vorn-gestures/input/profileimport.h"
#include "vorn-gestures/services/applists.h"
#include "vorn-gestures/services/gesturedata.h"
#include "vorn-gestures/services/gesturepreferences.h"
#include "vorn-gestures/services/preferencecache.h"
#include "vorn-gestures/services/profileexport.h"
#include "appkit/driver/driverhelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Checks the preference code from both sides: a test writes through the app's functions and reads
// with the probe, or stores with the probe and reads through the app. One daemon serves the whole
// run, and the app's cache is shared by the process, so tests stay apart only through init(),
// which removes what the last one stored and then clears the cache. A test that stores a setting
// must therefore put its name in theStored.
class TestGesturePreferences : public QObject
{
    Q_OBJECT
private slots:
    // The first two run once around the whole class; init() runs before every test and before
    // every row of a table.
    void initTestCase();
    void cleanupTestCase();
    void init();

    void booleansFromStoredTexts_data();
    void booleansFromStoredTexts();
    void aMissKeepsTheFirstDefaultUntilCleared();
    void aWriteReplacesTheKindOfItsEntry();
    void fixedPointIsStoredAs1616();
    void gestureActionsFollowTheMenu();
    void optionDefaultsComeFromTheGestureData();
    void invalidTypesAskNothing_data();
    void invalidTypesAskNothing();
    void aRefusedWriteIsNotCached();
    void interfaceModes_data();
    void interfaceModes();
    void longAndNonAsciiTextsTravelWhole();

    void appLists_data();
    void appLists();
    void appListsSortForDisplay();
    void onScreenKeyboardType_data();
    void onScreenKeyboardType();

    void anExportWithNothingStored();
    void exportChangeImportRestoresEveryValue();
    void unwritablePaths_data();
    void unwritablePaths();

private:
    QString probeValue(const QString& name);
    void store(const QString& name, const QString& value, bool isInt = false);
    void forget(const QString& name);
    QStringList exportedLines();

    FakeGestureShell theShell;
    // Null until initTestCase() has started the daemon, and still null if that failed.
    std::unique_ptr<DaemonProcess> theDaemon;
    ProbeClient theProbe;
    // Holds the made-up desktop entries and the exported profiles; it is deleted with the test
    // object.
    QTemporaryDir theFolder;
    QStringList theStored; // names a test stored, removed again before the next
};

// The order matters: the daemon has to run before the app's connection can come up, and the probe
// needs the daemon's port.
void TestGesturePreferences::initTestCase()
{
    QString error;
    theDaemon = daemonlink::startDaemon(&error);
    QVERIFY2(theDaemon, qPrintable(error));
    HXApiOpen();
    QVERIFY(daemonlink::waitUntilConnected());
    QVERIFY(theProbe.start(theDaemon->port()));
    QVERIFY(theFolder.isValid());
    // The desktop applications installed here: two browsers, one the menus hide, and an editor.
    const QString applications = theFolder.filePath(QStringLiteral("data/applications"));
    QVERIFY(QDir().mkpath(applications));
    // Each base name becomes the bundle id that the list tests expect, such as "firefox-esr". The
    // hidden browser and the editor are there to be left out: one has NoDisplay, the other no
    // WebBrowser category.
    const QList<QPair<QString, QByteArray>> entries{
        {"firefox-esr", "Name=Firefox ESR\nExec=firefox-esr %u\nCategories=Network;WebBrowser;\n"},
        {"chromium", "Name=Chromium\nExec=chromium %U\nCategories=Network;WebBrowser\n"},
        {"hidden-browser", "Name=Hidden\nExec=hidden\nCategories=WebBrowser;\nNoDisplay=true\n"},
        {"org.gnome.gedit", "Name=Text Editor\nExec=gedit %U\nCategories=GNOME;Utility;TextEditor;\n"}};
    for (const auto& entry : entries) {
        QFile file(applications + "/" + entry.first + ".desktop");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\n" + entry.second);
    }
    // The first variable leads to the entries just written, the second to a folder that is not
    // created, so browsers installed on the test machine cannot enter the expected lists.
    qputenv("XDG_DATA_HOME", QFile::encodeName(theFolder.filePath(QStringLiteral("data"))));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(theFolder.filePath(QStringLiteral("none"))));
    loadGestureData();
}

// Both clients let go before the daemon is stopped.
void TestGesturePreferences::cleanupTestCase()
{
    theProbe.stop();
    HXApiClose();
    if (theDaemon)
        QVERIFY(theDaemon->stop());
}

// Clearing comes after the removal: a value still in the cache would outlive its setting and be
// read by the next test.
void TestGesturePreferences::init()
{
    for (const QString& name : qAsConst(theStored))
        forget(name);
    theStored.clear();
    clearCaches();
}

// Asks the daemon through the second client, so the app's cache cannot hide what is really stored.
// Integers come back as decimal text. A setting that is missing gives an empty text, the same as
// one stored empty.
QString TestGesturePreferences::probeValue(const QString& name)
{
    return theProbe.call("getsetting", {"name=" + name, "is_device=n", "id=0"}).vector("value").value(0);
}

// Stored by the other client, past this process's cache.
void TestGesturePreferences::store(const QString& name, const QString& value, bool isInt)
{
    // A failed QVERIFY in a helper leaves just the helper; the calling test is marked as failed
    // but runs on.
    QVERIFY(theProbe.call("setsetting", {"name=" + name, "value=" + value, "id=0", "is_device=n",
                                         isInt ? "is_int=y" : "is_int=n"})
                .ok);
    theStored.append(name);
}

// Goes straight to the driver interface and leaves the app's cache as it is, so a caller that
// reads the name again must clear the cache first.
void TestGesturePreferences::forget(const QString& name)
{
    // The daemon's null value deletes the setting.
    HXApiSetSetting(0, name.toUtf8().constData(), nullptr, 0);
}

// Each default is the opposite of the expected value wherever something is stored, so a read that
// falls back on its default is caught.
void TestGesturePreferences::booleansFromStoredTexts_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("defaultValue");
    QTest::addColumn<bool>("expected");
    QTest::newRow("the text true") << "true" << false << true;
    QTest::newRow("the text false") << "false" << true << false;
    QTest::newRow("an integer 5") << "5" << false << true;
    QTest::newRow("an integer 0") << "0" << true << false;
    // Not matched as text: the integer read finds no number, which reads as 0.
    QTest::newRow("TRUE in capitals") << "TRUE" << true << false;
    QTest::newRow("nothing stored") << "" << true << true;
}

void TestGesturePreferences::booleansFromStoredTexts()
{
    QFETCH(QString, stored);
    QFETCH(bool, defaultValue);
    QFETCH(bool, expected);
    const QString name = QStringLiteral("gesture test boolean");
    // An empty text in the table means that the setting is not stored at all, not that it is
    // stored empty.
    if (!stored.isEmpty())
        store(name, stored);
    QCOMPARE(getBooleanPreference(name, defaultValue), expected);
}

// A miss is cached together with the default of that first call. Later callers get 7 whatever
// default they pass, until clearCaches().
void TestGesturePreferences::aMissKeepsTheFirstDefaultUntilCleared()
{
    const QString name = QStringLiteral("gesture never stored");
    QCOMPARE(getIntegerPreference(name, 7), 7);
    QCOMPARE(getIntegerPreference(name, 9), 7);
    QCOMPARE(getStringPreference(name, "other"), QString("7")); // the cached integer, converted
    store(name, "12", true);
    QCOMPARE(getIntegerPreference(name, 9), 7); // another program's write waits for the next clear
    clearCaches();
    QCOMPARE(getIntegerPreference(name, 9), 12);
}

// An entry remembers one value of one kind; a write of another kind must replace both, or the next
// read would return the old one.
void TestGesturePreferences::aWriteReplacesTheKindOfItsEntry()
{
    const QString name = QStringLiteral("gesture kind change");
    // Noted before the first check, because a failing check returns from the test and the setting
    // would then stay behind.
    theStored.append(name);
    QCOMPARE(getBooleanPreference(name, false), false);
    QVERIFY(setIntegerPreference(name, 3));
    QCOMPARE(probeValue(name), QString("3"));
    // The cached entry was the boolean false; after the write of 3 it has to read as true, being
    // non-zero.
    QCOMPARE(getBooleanPreference(name, false), true);
    QVERIFY(setBooleanPreference(name, true));
    QCOMPARE(probeValue(name), QString("1"));
    QCOMPARE(getIntegerPreference(name, 0), 1);
}

// Fixed values are stored as an integer of 1/65536 parts. 0.85 * 65536 is 55705.6, which is cut to
// 55705 and reads back as 0.8499908447265625. The default is 55706 parts, hence its slightly
// larger 0.850006103515625.
void TestGesturePreferences::fixedPointIsStoredAs1616()
{
    const char* name = "force press activation pressure";
    // The typed functions take the short name and put "gesture " in front; the probe and theStored
    // need the full one.
    theStored.append(QStringLiteral("gesture force press activation pressure"));
    QCOMPARE(getGesturePreference(name, HXPrefTypeFixed).toDouble(), 0.850006103515625);
    setGesturePreference(name, HXPrefTypeFixed, 0.85);
    QCOMPARE(probeValue("gesture force press activation pressure"), QString("55705"));
    // Read from the cache, this is already the shortened value and not the 0.85 passed in, so it
    // agrees with the read after the clear.
    QCOMPARE(getGesturePreference(name, HXPrefTypeFixed).toDouble(), 0.8499908447265625);
    clearCaches();
    QCOMPARE(getGesturePreference(name, HXPrefTypeFixed).toDouble(), 0.8499908447265625);
    // The sign survives: -0.5 * 65536 is -32768.
    setGesturePreference(name, HXPrefTypeFixed, -0.5);
    QCOMPARE(probeValue("gesture force press activation pressure"), QString("-32768"));
}

void TestGesturePreferences::gestureActionsFollowTheMenu()
{
    const QString key = QStringLiteral("gesture action Tap");
    QCOMPARE(gestureActionKey("tap"), key);
    QCOMPARE(getGestureActionPreference("tap"), QString("click"));
    setGestureActionPreference("tap", "dashboard");
    theStored.append(key);
    QCOMPARE(probeValue(key), QString("dashboard"));
    QCOMPARE(getGestureActionPreference("tap"), QString("dashboard"));
    // "scroll" is written by the other client and so bypasses the app; the read has to check it
    // against the tap's own menu. The answer for an unsuitable action is "no action", not the
    // default "click".
    store(key, "scroll");
    clearCaches();
    QCOMPARE(getGestureActionPreference("tap"), QString("no action")); // not in the tap's menu

    setGestureActionPreference("wiggle", "click"); // not a gesture of the data: nothing written, nothing logged
    // Confirms that the unknown gesture left nothing under the bare prefix either.
    QCOMPARE(probeValue("gesture action "), QString());
    // The gesture's words are capitalised in the key, while the option's stay as they are.
    QCOMPARE(actionOptionKey("two finger tap", "click using"),
             QString("gesture action option Two Finger Tap click using"));
}

// Without a default from the caller the gesture data supplies one, as for the tap's button and the
// drag's momentum. A default that is passed in, 99 here, is returned for a setting not stored.
void TestGesturePreferences::optionDefaultsComeFromTheGestureData()
{
    QCOMPARE(getActionOptionPreference("tap", "click using", HXPrefTypeString), QVariant("click using left button"));
    QCOMPARE(getActionOptionPreference("drag", "momentum", HXPrefTypeBool), QVariant(true));
    QCOMPARE(getActionOptionPreference("drag", "click length", HXPrefTypeInt, 99), QVariant(99));
    setActionOptionPreference("drag", "click length", HXPrefTypeInt, 55);
    theStored.append(actionOptionKey("drag", "click length"));
    QCOMPARE(probeValue("gesture action option Drag click length"), QString("55"));
    // Without the clear, the last read could be answered from the cache and would not show that 55
    // reached the driver.
    clearCaches();
    QCOMPARE(getActionOptionPreference("drag", "click length", HXPrefTypeInt), QVariant(55));
}

void TestGesturePreferences::invalidTypesAskNothing_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("type 0") << 0;
    QTest::newRow("type 5") << 5;
}

// Each of the four typed functions must refuse an unknown type with its own message, and do
// nothing else.
void TestGesturePreferences::invalidTypesAskNothing()
{
    QFETCH(int, type);
    const HXPrefType invalid = HXPrefType(type);
    // The expected message has to be announced before the call that logs it, and the test fails if
    // it does not come. These texts are compared literally, so a changed letter in a message must
    // be changed here too.
    QTest::ignoreMessage(QtDebugMsg, "Warning: invalid HXPrefType passed into getGesturePreference(). Pref: press time");
    QVERIFY(!getGesturePreference("press time", invalid).isValid());
    QTest::ignoreMessage(QtDebugMsg, "Warning: invalid HXPrefType passed into setGesturePreference(). Pref: press time");
    setGesturePreference("press time", invalid, 5);
    QTest::ignoreMessage(QtDebugMsg, "Warning: invalid HXPrefType passed into getActionOptionPreference(). gesture: "
                                     "\"tap\" option \"speed\"");
    QVERIFY(!getActionOptionPreference("tap", "speed", invalid).isValid());
    QTest::ignoreMessage(QtDebugMsg, "Warning: invalud HXPrefType passed into setActionOptionPreference(). gesture: "
                                     "\"tap\" option: \"speed\"");
    setActionOptionPreference("tap", "speed", invalid, 5);
    QCOMPARE(probeValue("gesture press time"), QString());
    QCOMPARE(probeValue("gesture action option Tap speed"), QString());
    // Nothing was cached either: the next typed read reaches the driver and finds the default.
    QCOMPARE(getGesturePreference("press time", HXPrefTypeInt), QVariant(1000));
}

// The driver does not accept this setting from the app. The cache must keep the earlier value
// then, or the app would go on with a 7 that is stored nowhere.
void TestGesturePreferences::aRefusedWriteIsNotCached()
{
    const QString name = QStringLiteral("calibration_points");
    // Whatever the daemon holds at this point is the reference; an empty answer counts as 0
    // through toInt(), the same as the default passed below.
    const QString before = probeValue(name);
    QCOMPARE(getIntegerPreference(name, 0), before.toInt());
    QTest::ignoreMessage(QtWarningMsg, "Warning: the driver refused the setting \"calibration_points\" value \"7\"");
    QVERIFY(!setIntegerPreference(name, 7));
    QCOMPARE(probeValue(name), before);
    QCOMPARE(getIntegerPreference(name, 0), before.toInt());
}

void TestGesturePreferences::interfaceModes_data()
{
    QTest::addColumn<bool>("apiOnly");
    QTest::addColumn<bool>("singleTouch");
    QTest::addColumn<QList<bool>>("modes"); // all, single touch only, API only
    QTest::newRow("all interfaces") << false << false << QList<bool>{true, false, false};
    QTest::newRow("single touch only") << false << true << QList<bool>{false, true, false};
    QTest::newRow("API only") << true << false << QList<bool>{false, false, true};
    // With both settings on, none of the three modes holds, so callers cannot count on one of them
    // being true.
    QTest::newRow("both set") << true << true << QList<bool>{false, false, false};
}

void TestGesturePreferences::interfaceModes()
{
    QFETCH(bool, apiOnly);
    QFETCH(bool, singleTouch);
    QFETCH(QList<bool>, modes);
    setGesturePreference("APIonly", HXPrefTypeBool, apiOnly);
    setGesturePreference("disable multitouch gestures", HXPrefTypeBool, singleTouch);
    theStored << "gesture APIonly" << "gesture disable multitouch gestures";
    // isAPIOnly() follows its setting alone, whereas isInterfaceAPIOnly() also needs multitouch to
    // be on; the last row shows the difference.
    QCOMPARE(isAPIOnly(), apiOnly);
    // The extra parentheses keep the commas inside the braces from being taken as separate macro
    // arguments.
    QCOMPARE((QList<bool>{isInterfaceAll(), isInterfaceSingleTouchOnly(), isInterfaceAPIOnly()}), modes);
}

// The list comes to about 2000 bytes of stored text, and the accented letters take two bytes each
// in UTF-8, so a cut at a fixed length or a mix-up of characters and bytes would show.
void TestGesturePreferences::longAndNonAsciiTextsTravelWhole()
{
    QMap<QString, QString> browsers;
    // The number is padded to two digits, 5 becoming "05", so each id is distinct and all have the
    // same length.
    for (int i = 0; i < 60; ++i)
        browsers.insert(QStringLiteral("org.example.browser%1").arg(i, 2, 10, QLatin1Char('0')),
                        QStringLiteral("Browser %1").arg(i));
    browsers.insert(QStringLiteral("org.example.navigateur"), QStringLiteral("Navigateur été"));
    setAppListPreference("web browsers", browsers);
    theStored.append("gesture web browsers");
    // Guards the test itself: should the entries be shortened, the long case would no longer be
    // covered.
    QVERIFY(probeValue("gesture web browsers").toUtf8().size() > 1023);
    clearCaches();
    QCOMPARE(getAppListPreference("web browsers"), browsers);
}

// A stored list is text of the form id/name, with "//" between entries. Nothing stored and a
// stored "_" differ: the first gives the default list, the second an empty one.
void TestGesturePreferences::appLists_data()
{
    QTest::addColumn<QString>("stored"); // empty: nothing stored
    QTest::addColumn<QStringList>("entries"); // bundle id, name, ...
    QTest::newRow("the explicitly empty list") << "_" << QStringList();
    // The built-in list's macOS bundles stand for the browsers installed here.
    const QStringList installed{"chromium", "Chromium", "firefox-esr", "Firefox ESR"};
    QTest::newRow("the default browsers are those installed") << "" << installed;
    // The built-in text is recognised as the default even when it is stored, and is replaced by
    // the browsers found here, so a profile brought from a Mac does not list applications that are
    // absent.
    QTest::newRow("the built-in list stored, as a Mac's profile has it")
        << "com.apple.Maps/Maps//com.apple.Safari/Safari//com.google.Chrome/Google Chrome//com.operasoftware.Opera/"
           "Opera//org.mozilla.firefox/Firefox"
        << installed;
    // One entry fewer or more makes the list the user's own, and then Safari stays although it is
    // not installed.
    QTest::newRow("a list of the user's stays as stored")
        << "com.apple.Safari/Safari//chromium/Chromium" << QStringList{"chromium", "Chromium", "com.apple.Safari", "Safari"};
    QTest::newRow("a name with a slash drops its entry")
        << "a.one/One//b.two/Two/Extra//c.three/Three" << QStringList{"a.one", "One", "c.three", "Three"};
    QTest::newRow("the later of one bundle id") << "a.one/First//a.one/Second" << QStringList{"a.one", "Second"};
    QTest::newRow("empty parts are dropped") << "////a.one/One//" << QStringList{"a.one", "One"};
}

// Reads the stored text as a list, then writes the list back and checks the text, so both
// directions of the format are covered for each row.
void TestGesturePreferences::appLists()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, entries);
    if (!stored.isEmpty())
        store("gesture web browsers", stored);
    QMap<QString, QString> expected;
    for (int i = 0; i + 1 < entries.size(); i += 2)
        expected.insert(entries.at(i), entries.at(i + 1));
    QCOMPARE(getAppListPreference("web browsers"), expected);
    QCOMPARE(hasAppListEntries(), !expected.isEmpty()); // "painting apps" defaults to none

    setAppListPreference("web browsers", expected);
    theStored.append("gesture web browsers");
    QStringList written;
    // QMap iterates by key, so the text comes out sorted by bundle id whatever the order was: the
    // Safari row is written back with chromium first.
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
        written.append(it.key() + "/" + it.value());
    // An empty list has to be written as "_", since an empty setting would bring the default
    // browsers back at the next read.
    QCOMPARE(probeValue("gesture web browsers"), expected.isEmpty() ? QString("_") : written.join("//"));
}

// Pairs hold the display name first and the id second, the reverse of the stored form. Sorting
// ignores case and compares numbers by value: a plain text comparison would put "App 10" ahead of
// "app 9".
void TestGesturePreferences::appListsSortForDisplay()
{
    using Pairs = QList<QPair<QString, QString>>;
    QCOMPARE(sortedAppList("web browsers"), (Pairs{{"Chromium", "chromium"}, {"Firefox ESR", "firefox-esr"}}));
    store("gesture painting apps", "a.ten/App 10//b.nine/app 9");
    QCOMPARE(sortedAppList("painting apps"), (Pairs{{"app 9", "b.nine"}, {"App 10", "a.ten"}}));
}

// A valid keyboard name decides by itself, as "keyboard viewer" does against a set flag. The older
// "use key up" flag is asked when the name is missing or not recognised.
void TestGesturePreferences::onScreenKeyboardType_data()
{
    QTest::addColumn<QString>("keyboard"); // empty: not stored
    QTest::addColumn<QString>("useKeyUp");
    QTest::addColumn<int>("expected");
    QTest::newRow("nothing stored") << "" << "" << 0;
    QTest::newRow("keyboard viewer") << "keyboard viewer" << "1" << 0;
    QTest::newRow("keyup") << "keyup" << "" << 1;
    QTest::newRow("accessibility") << "accessibility" << "" << 2;
    QTest::newRow("KeyUp in capitals, no older flag") << "KeyUp" << "" << 0;
    QTest::newRow("KeyUp in capitals, older flag set") << "KeyUp" << "1" << 1;
    QTest::newRow("the older flag alone") << "" << "1" << 1;
    QTest::newRow("the older flag as false") << "" << "false" << 0;
}

void TestGesturePreferences::onScreenKeyboardType()
{
    QFETCH(QString, keyboard);
    QFETCH(QString, useKeyUp);
    QFETCH(int, expected);
    if (!keyboard.isEmpty())
        store("gesture on screen keyboard", keyboard);
    if (!useKeyUp.isEmpty())
        store("gesture use key up", useKeyUp);
    // The warning is expected for this value alone. Announcing it for the other rows would fail
    // them, because it would not come.
    if (keyboard == "KeyUp")
        QTest::ignoreMessage(QtDebugMsg, "Warning: invalid value for on screen keyboard : \"KeyUp\"");
    // The leading :: is needed, as the test slot of the same name hides the function under test.
    QCOMPARE(int(::onScreenKeyboardType()), expected);
}

// Returns an empty list if the export or the reading fails, so callers see a wrong size and not a
// crash. A line feed at the end of the file yields one empty last element.
QStringList TestGesturePreferences::exportedLines()
{
    const QString path = theFolder.filePath("export.gpf");
    if (!exportProfileFile(path))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n');
}

// With nothing stored the export still writes every setting, with its default. Texts stand bare,
// numbers as 0x and eight hexadecimal digits.
void TestGesturePreferences::anExportWithNothingStored()
{
    const QStringList lines = exportedLines();
    QVERIFY(lines.size() > 3);
    QCOMPARE(lines.mid(0, 3), (QStringList{"[vorn\\parameters]", "gesture action double tap=click",
                                           "gesture action drag=click and drag"}));
    QCOMPARE(lines.filter("gesture action two finger drag=").value(0), QString("gesture action two finger drag=scroll"));
    // The pattern also matches the option lines, as their names begin the same way; taking those
    // away leaves one line for each of the 45 gestures.
    QCOMPARE(lines.filter(QRegularExpression("^gesture action [^=]*=")).size() - lines.filter("gesture action option ").size(),
             45);

    const QString prefix = "gesture action option double tap ";
    // The order of the options is checked as well as their values. 0x1e is 30, 0x28 is 40, 0x32 is
    // 50, and 0xd99a is 55706, the 16.16 form of the default pressure of about 0.85.
    QCOMPARE(lines.filter(prefix),
             (QStringList{prefix + "click using=click using right button", prefix + "keystroke modifiers=",
                          prefix + "keystroke code=", prefix + "keystroke text=", prefix + "open file path=",
                          prefix + "reverse with reverse gesture=0x00000000", prefix + "click nearest=0x00000000",
                          prefix + "click nearest radius=0x0000001e", prefix + "click length=0x00000028",
                          prefix + "momentum=0x00000001", prefix + "zoom screen speed=0x00000032",
                          prefix + "pan screen speed=0x00000032", prefix + "reposition cursor=0x00000000",
                          prefix + "override reposition cursor=0x00000000", prefix + "scroll direction natural=0x00000001",
                          prefix + "use touch pressure=0x00000000", prefix + "force click pressure=0x0000d99a",
                          prefix + "include movement before detection=0x00000000",
                          prefix + "focus window under gesture=0x00000001"}));
    // The default differs by gesture: this option is off for the double tap above and on here.
    QCOMPARE(lines.filter("gesture action option two finger drag reposition cursor="),
             QStringList{"gesture action option two finger drag reposition cursor=0x00000001"});

    // The negative lookahead leaves out actions and their options, so what remains are the general
    // preferences.
    const QStringList preferences = lines.filter(QRegularExpression("^gesture (?!action )"));
    QCOMPARE(preferences.size(), 61);
    QCOMPARE(preferences.mid(0, 2), (QStringList{"gesture apionly=0x00000000", "gesture teapionly=0x00000000"}));
    // One line of each kind: a number, 0x3e8 being 1000, a text, and a list that is empty by
    // default.
    for (const char* line : {"gesture press time=0x000003e8", "gesture tuio server host=127.0.0.1", "gesture painting apps="})
        QVERIFY2(preferences.contains(line), line);
    QCOMPARE(lines.last(), QString()); // every line ends with a line feed
}

// Four values are stored, exported, changed and imported again. A fifth, the press time, has its
// default at the time of the export and is changed afterwards, which shows that an import also
// takes such a setting back.
void TestGesturePreferences::exportChangeImportRestoresEveryValue()
{
    setGestureActionPreference("tap", "double click");
    setActionOptionPreference("tap", "click length", HXPrefTypeInt, 70);
    setGesturePreference("force press activation pressure", HXPrefTypeFixed, 0.5);
    setGesturePreference("tuio server host", HXPrefTypeString, "10.0.0.2");
    // The file has the names in lower case, while the app's key is "gesture action Tap"; the test
    // relies on both spellings reaching the same setting.
    const QStringList names{"gesture action tap", "gesture action option tap click length",
                            "gesture force press activation pressure", "gesture tuio server host"};
    theStored << names;
    const QString path = theFolder.filePath("roundtrip.gpf");
    QVERIFY(exportProfileFile(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray exported = file.readAll();
    // A stored number appears in decimal as the driver returns it, in contrast to the 0x form of a
    // default, so the reader has to cope with both.
    QVERIFY(exported.contains("gesture action option tap click length=70\n")); // stored: as the driver has it

    setGestureActionPreference("tap", "keystroke");
    setActionOptionPreference("tap", "click length", HXPrefTypeInt, 10);
    setGesturePreference("force press activation pressure", HXPrefTypeFixed, 0.25);
    setGesturePreference("tuio server host", HXPrefTypeString, "elsewhere");
    setGesturePreference("press time", HXPrefTypeInt, 5);
    theStored.append("gesture press time");

    // 0 is the result for success.
    QCOMPARE(importProfileFile(path), 0);
    ::clearCaches(); // the app's shell clears its cache after an import
    QCOMPARE(getGestureActionPreference("tap"), QString("double click"));
    QCOMPARE(getActionOptionPreference("tap", "click length", HXPrefTypeInt), QVariant(70));
    // 0.5 is exactly 32768 / 65536, so the comparison can be exact, which it could not be with
    // 0.85.
    QCOMPARE(getGesturePreference("force press activation pressure", HXPrefTypeFixed), QVariant(0.5));
    QCOMPARE(getGesturePreference("tuio server host", HXPrefTypeString), QVariant("10.0.0.2"));
    QCOMPARE(getGesturePreference("press time", HXPrefTypeInt), QVariant(1000)); // the default, written by value
    QCOMPARE(probeValue("gesture press time"), QString("1000"));
    // Every line of the file is now what the driver holds: integers by their value, texts as they are.
    int checked = 0;
    // mid(1) skips the section line at the top, which is not a setting.
    for (const QString& line : QString::fromUtf8(exported).split('\n').mid(1)) {
        if (line.isEmpty())
            continue;
        // The first equals sign ends the name; a value may contain further ones.
        const int equals = line.indexOf('=');
        const QString value = line.mid(equals + 1);
        QString stored;
        QVERIFY2(vornGetSetting(0, line.left(equals), stored), qPrintable(line));
        // Parsed as 64 bits and then narrowed, so that a value with the top bit set becomes
        // negative, as the driver reports it: 0xffff8000 turns into -32768. 0x000003e8 becomes
        // "1000".
        const QString expected = value.startsWith("0x") ? QString::number(qint32(value.toLongLong(nullptr, 16))) : value;
        QVERIFY2(stored == expected, qPrintable(line + " reads back as " + stored));
        // The import has stored every name in the file, defaults included, so all of them must be
        // removed before the next test.
        theStored.append(line.left(equals));
        ++checked;
    }
    // Makes sure the loop did not run over an almost empty file. The count must exceed 106 because
    // the option lines come on top of the actions and preferences.
    QVERIFY(checked > 45 + 61);
}

// Three ways for an export to fail: no folder to write in, a folder where the file should go, and
// a folder that accepts no new file.
void TestGesturePreferences::unwritablePaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("a folder that does not exist") << "missing/profile.gpf" << false;
    QTest::newRow("a folder in place of the file") << "folder.gpf" << false;
    QTest::newRow("a read-only folder") << "locked/kept.gpf" << true;
}

// A failed export must return false, log the reason, leave an existing profile as it was and leave
// no partial file behind.
void TestGesturePreferences::unwritablePaths()
{
    QFETCH(QString, path);
    QFETCH(bool, readOnlyFolder);
    path = theFolder.filePath(path);
    const QString folder = QFileInfo(path).path();
    const QByteArray older = "older profile\n";
    if (path.endsWith("folder.gpf")) {
        QVERIFY(QDir().mkpath(path));
    } else if (readOnlyFolder) {
        QVERIFY(QDir().mkpath(folder));
        QFile file(path);
        // The older profile has to be written before the folder is locked, as creating it would
        // fail afterwards.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(older) == older.size());
        file.close();
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // Permissions do not hold back root, so the export would succeed and the row would prove
        // nothing. The folder is unlocked before the skip, since QSKIP leaves the test.
        if (QFileInfo(folder).isWritable()) {
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QSKIP("the folder stays writable for this user (root)");
        }
    }
    // The path is escaped because its dots would otherwise match any character; the reason after
    // the colon comes from the system and is left open.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Error: cannot write the gesture profile "
                                                          + QRegularExpression::escape(path) + " : .+"));
    QVERIFY(!exportProfileFile(path));
    if (readOnlyFolder) {
        // Unlocked again so that the temporary folder can be deleted at the end of the run.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), older);
    }
    // Looks for names with ".gpf." in the middle, hidden ones included, in the folder of the
    // target. For the missing folder the listing is empty, so the check holds there too.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(".gpf.").size(), 0); // no temporary left
}

// No window system is needed here either, though the daemon process has to be able to start.
QTEST_GUILESS_MAIN(TestGesturePreferences)
#include "tst_gesturepreferences.moc"
