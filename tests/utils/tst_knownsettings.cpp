// The list of setting names the suite reads, which `vornutils set` checks a name against, held
// against the source tree: every name that the daemon, the library or an app passes to a settings
// getter is on it. The scan itself is checked on small sources of each form it follows.

#include "settingreadscan.h"

#include "utils/knownsettings.h"

#include <QDirIterator>
#include <QFile>
#include <QtTest>

namespace {
// The folders of the daemon, the library and the programs.
const char* const kSourceFolders[] = {"vorn",  "api",        "appkit",  "console", "calibrate", "vorn-gestures",
                                      "vorn-tuio", "annotate", "vorn-test", "tools",  "utils"};

// The functions that read a setting by name: the library's and the daemon's own, and each
// program's small wrappers of them.
std::vector<SettingReadScan::Getter> Getters()
{
    // An entry gives the callee, the number of arguments in the call and the zero-based place of
    // the name among them, then text to put before and after the name. The last flag is for the
    // cache, whose name stands in square brackets. The argument count separates overloads:
    // IntSetting has its name at 0 with one argument, at 1 with two or three. A new wrapper needs
    // an entry of its own, because the scan drops a name that is only the wrapper's parameter.
    return {
        // The daemon: global, controller-type and device values, and its settings cache.
        {"GetSetting", 1, 0},
        {"GetControllerSetting", 1, 0},
        {"GetControllerSetting", 3, 2},
        {"GetConnectionSetting", 3, 2},
        {"LegacyControllerSetting", 2, 1},
        {"GlobalSetting", 2, 1},
        {"SlotKey", 2, 1, "hid.<?>."},
        {"Global", 2, 0},
        {"Setting", 1, 0},
        {"IntSetting", 1, 0},
        {"UnsignedSetting", 1, 0},
        {"settings", 1, 0, "", "", true},
        {"read.Text", 1, 0},
        {"read.Int", 1, 0},
        {"read.Long", 1, 0},
        {"read.Double", 1, 0},
        {"Indexed", 2, 0},
        {"all.push_back", 1, 0},
        // The library's API.
        {"HXApiGetSetting", 2, 1},
        {"HXApiGetSetting", 4, 1},
        {"HXApiGetSettingAsInt", 3, 1},
        {"HXApiGetControllerSetting", 4, 1},
        {"HXApiGetSettingSize", 3, 1},
        // The programs' helpers.
        {"vornGetSetting", 3, 1},
        {"vornGetSettingAsInt", 3, 1},
        {"ReadInt", 3, 1},
        {"AgentSettings::text", 2, 1},
        {"AgentSettings::integer", 2, 1},
        {"AgentSettings::integer", 3, 1},
        {"AgentSettings::controllerText", 2, 1},
        {"driverSetting", 2, 1},
        {"Setting", 2, 1},
        {"IntSetting", 2, 1},
        {"IntSetting", 3, 1},
        {"StoredSetting", 2, 1},
        {"PendingOrCurrent", 2, 1},
        {"ToolbarSetting", 1, 0, "toolbar.<?>."},
        {"BufferSetting", 3, 1},
        {"ControllerBufferSetting", 3, 1},
        {"getPref", 3, 0},
        {"getBoolSetting", 3, 0},
        {"readText", 3, 0},
        {"storedText", 2, 0},
        {"getGesturePreference", 2, 0, "gesture "},
        {"getBooleanPreference", 2, 0},
        {"getBooleanPreference", 3, 0},
        {"getIntegerPreference", 2, 0},
        {"getIntegerPreference", 3, 0},
        {"getStringPreference", 2, 0},
        {"getStringPreference", 3, 0},
        {"getColorPreference", 2, 0},
        {"getPointPreference", 2, 0},
        {"prefGetSetting", 2, 0},
        {"prefGetSetting", 3, 0},
        {"prefPaletteGetSetting", 3, 1, "", "_<?>"},
    };
}

// A name of the scan with a number where the source shows no part.
QString Sample(QString name)
{
    // IsRead takes real names, so toolbar.<?>.name has to become toolbar.1.name before it is
    // asked. A digit is used because the numbered families refuse a word in that place, as the
    // calxy row shows. The parameter is a copy, since replace changes the string it is called on.
    return name.replace(SettingReadScan::kUnknownPart, QStringLiteral("1"));
}
}

// The first two pairs of slots test the name list and the scan separately; everyReadIsKnown then
// joins them over the real sources. When it fails while the others pass, the cause is most likely
// a name or a getter that has not been listed.
class TestKnownSettings : public QObject
{
    Q_OBJECT
private slots:
    void isRead_data();
    void isRead();
    void scan_data();
    void scan();
    void everyReadIsKnown();
};

void TestKnownSettings::isRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("read");

    QTest::newRow("an exact name") << "monitor_segment" << true;
    QTest::newRow("letter case does not count") << "EEPROM.Calibration_On" << true;
    QTest::newRow("a numbered point") << "calx24" << true;
    // A family needs its variable part: calx with nothing after it is refused, and so is the word
    // gesture alone further down.
    QTest::newRow("the number is needed") << "calx" << false;
    QTest::newRow("a number, not a word") << "calxy" << false;
    QTest::newRow("a numbered monitor") << "monitorsetupname-2" << true;
    QTest::newRow("a toolbar's field") << "toolbar.3.name" << true;
    QTest::newRow("a gesture preference") << "gesture action option Tap click nearest" << true;
    QTest::newRow("the family word alone") << "gesture" << false;
    QTest::newRow("the read-only key") << "connection_key" << true;
    QTest::newRow("a misspelt name") << "calibraton_points" << false;
    QTest::newRow("a name nothing reads") << "tag.c" << false;
    // An exact name has to match to its end. Accepting a mere beginning would let a shortened name
    // through.
    QTest::newRow("an exact name's start") << "monitor_seg" << false;
}

void TestKnownSettings::isRead()
{
    QFETCH(QString, name);
    QFETCH(bool, read);
    QCOMPARE(KnownSettings::IsRead(name), read);
}

void TestKnownSettings::scan_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("names");

    // The expected names are in the order the scan finds them. A row with an empty list is a form
    // that must yield nothing.
    QTest::newRow("a literal") << "x = HXApiGetSetting(0, \"monitorsetupmetrics\", buffer, size);"
                               << QStringList{"monitorsetupmetrics"};
    QTest::newRow("a wrapped literal") << "IntSetting(handle, QStringLiteral(\"monitor_segment\"));"
                                       << QStringList{"monitor_segment"};
    QTest::newRow("a numbered part") << "HXApiGetSetting(0, QStringLiteral(\"monitorsetupname-%1\").arg(i + 1));"
                                     << QStringList{"monitorsetupname-<?>"};
    // A part known only at run time becomes <?> and the literal text around it is kept, so calx +
    // index gives calx<?>.
    QTest::newRow("a joined part") << "IntSetting(gSelectedDevice, (\"calx\" + index).constData(), 0);"
                                   << QStringList{"calx<?>"};
    QTest::newRow("a named constant") << "const QString kKey = QStringLiteral(\"gesture use key up\");\n"
                                         "getStringPreference(kKey, QString());"
                                      << QStringList{"gesture use key up"};
    QTest::newRow("a local variable")
        << "const QByteArray setting = \"toolbar.\" + QByteArray::number(id) + \".name\";\n"
           "HXApiGetSetting(record.hDevice, setting.constData(), name, sizeof name);"
        << QStringList{"toolbar.<?>.name"};
    // One call can yield several names: the loop variable stands for each literal in the list, and
    // the array row below does the same for an index that is not known.
    QTest::newRow("a loop over literals")
        << "for (const char* name : {\"rs232.port\", \"rs232.parity\"})\n    x += Setting(name);"
        << QStringList{"rs232.port", "rs232.parity"};
    QTest::newRow("an array's element")
        << "const char* const kNames[] = {\"edge_adjust_margin.x\", \"edge_adjust_margin.y\"};\n"
           "v = Settings::GetConnectionSetting(*this, id, QLatin1String(kNames[i]));"
        << QStringList{"edge_adjust_margin.x", "edge_adjust_margin.y"};
    QTest::newRow("the getter's own prefix") << "getGesturePreference(\"tuio display\", HXPrefTypeInt);"
                                             << QStringList{"gesture tuio display"};
    // The scan has to tell = from ==: the first subscript is assigned to and gives no name, the
    // second is compared and gives port_type.
    QTest::newRow("the cache read, not written")
        << "settings[QStringLiteral(\"monitor_left\")] = left;\nif (settings[QStringLiteral(\"port_type\")] == x) {}"
        << QStringList{"port_type"};
    // This call has three arguments, while the listed GetSetting takes one. The name evk therefore
    // has to stay out of the result.
    QTest::newRow("another getter of the same name")
        << "EVKSettings::GetSetting(QStringLiteral(\"evk\"), QStringLiteral(\"logpath\"), EVKDataStore());"
        << QStringList{};
    // Neither the wrapper's definition nor the call inside it shows a literal. The names appear
    // where Setting itself is called, which is why Getters lists it.
    QTest::newRow("a wrapper's own parameter") << "QString Setting(unsigned char handle, const QString& name)\n"
                                                  "{ return HXApiGetSetting(handle, name); }"
                                               << QStringList{};
    // Here the unknown part comes first and leaves only the ending .next, so the scan reports
    // nothing. In calx<?> the known beginning is enough to look up.
    QTest::newRow("an unknown start") << "Setting(device, name + QStringLiteral(\".next\"));" << QStringList{};
    QTest::newRow("a comment") << "// HXApiGetSetting(0, \"old.name\", buffer, size);" << QStringList{};
    // IntSetting is the tail of the longer callee, so a plain text search would take this write
    // for a read.
    QTest::newRow("a longer callee") << "SetIntSetting(handle, QStringLiteral(\"monitor_segment\"), 1);"
                                     << QStringList{};
}

void TestKnownSettings::scan()
{
    QFETCH(QString, source);
    QFETCH(QStringList, names);
    SettingReadScan scan(Getters());
    // The constants have to be added before reads is called, or a name held in a variable could
    // not be resolved. Both calls get the same file name.
    scan.addConstants(QStringLiteral("a.cpp"), source);
    QStringList found;
    for (const SettingRead& read : scan.reads(QStringLiteral("a.cpp"), source))
        found << read.name;
    QCOMPARE(found, names);
}

void TestKnownSettings::everyReadIsKnown()
{
    // qgetenv gives an empty result for a variable that is unset, so this one check covers both
    // unset and empty.
    const QString root = QString::fromLocal8Bit(qgetenv("VORN_SOURCE_DIR"));
    QVERIFY2(!root.isEmpty(), "VORN_SOURCE_DIR is not set");
    QMap<QString, QString> sources;
    for (const char* folder : kSourceFolders) {
        // A folder that does not exist yields no files and no error here. For the folders named at
        // the end of the test, the last check would show it.
        QDirIterator files(root + QLatin1Char('/') + QLatin1String(folder), {"*.cpp", "*.h"}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            // The key is the path below the root: with the root /src, the file /src/vorn/a.cpp is
            // kept as vorn/a.cpp. The lookup of the first path part below relies on this form.
            sources.insert(file.fileName().mid(root.size() + 1), QString::fromUtf8(file.readAll()));
        }
    }
    // The constants of all files are added before any file is read for names, so the result does
    // not depend on where a file stands in the map.
    SettingReadScan scan(Getters());
    for (auto it = sources.cbegin(); it != sources.cend(); ++it)
        scan.addConstants(it.key(), it.value());

    // Unknown names are collected instead of failing at the first one, so a single run lists them
    // all with file and line.
    QStringList unknown;
    QSet<QString> foldersRead;
    for (auto it = sources.cbegin(); it != sources.cend(); ++it) {
        for (const SettingRead& read : scan.reads(it.key(), it.value())) {
            // The folder is noted before the name is looked up: this set tells where the scan
            // found reads, whether or not the names are known.
            foldersRead.insert(it.key().section(QLatin1Char('/'), 0, 0));
            if (!KnownSettings::IsRead(Sample(read.name)))
                unknown << QStringLiteral("%1:%2: \"%3\"").arg(it.key()).arg(read.line).arg(read.name);
        }
    }
    for (const QString& read : unknown)
        qWarning().noquote() << "read, and not in utils/knownsettings.cpp:" << read;
    QVERIFY2(unknown.isEmpty(), qPrintable(QStringLiteral("%1 names read are not known").arg(unknown.size())));
    // A scan that finds nothing somewhere has lost that part's getters.
    for (const char* folder : {"vorn", "api", "console", "calibrate", "vorn-gestures", "vorn-tuio", "annotate", "utils"})
        QVERIFY2(foldersRead.contains(QLatin1String(folder)), folder);
}

QTEST_GUILESS_MAIN(TestKnownSettings)
#include "tst_knownsettings.moc"
