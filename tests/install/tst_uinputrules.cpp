// The files that make /dev/uinput usable: the module list that loads "uinput" at boot and the
// udev rule that gives the active session's user its node. Debian 12's udev (systemd 252) has no
// "udevadm verify" (253), so the rule lines are parsed here as udev reads them; where udevadm
// can verify, it does too.

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

namespace {

struct RuleItem
{
    QString key;
    QString attribute; // the {…} of ATTR{…}, ENV{…}
    QString op;
    QString value;
};

enum KeyUse { MatchOnly, AssignOnly, Both };

// The keys of udev(7) and whether they match, assign or both.
const QHash<QString, KeyUse> kKeys{
    {"ACTION", MatchOnly},     {"DEVPATH", MatchOnly},   {"KERNEL", MatchOnly}, {"KERNELS", MatchOnly},
    {"SUBSYSTEM", MatchOnly},  {"SUBSYSTEMS", MatchOnly}, {"DRIVER", MatchOnly}, {"DRIVERS", MatchOnly},
    {"ATTRS", MatchOnly},      {"TAGS", MatchOnly},      {"TEST", MatchOnly},   {"PROGRAM", MatchOnly},
    {"RESULT", MatchOnly},     {"CONST", MatchOnly},     {"NAME", Both},        {"SYMLINK", Both},
    {"ATTR", Both},            {"SYSCTL", Both},         {"TAG", Both},         {"ENV", Both},
    {"OWNER", AssignOnly},     {"GROUP", AssignOnly},    {"MODE", AssignOnly},  {"OPTIONS", AssignOnly},
    {"RUN", AssignOnly},       {"LABEL", AssignOnly},    {"GOTO", AssignOnly},  {"IMPORT", AssignOnly},
    {"SECLABEL", AssignOnly},
};

// One rule line as udev reads it: items "KEY[{attr}]OP"value"" separated by commas; false with
// what is wrong in *error.
bool parseRule(const QString& line, QList<RuleItem>* items, QString* error)
{
    static const QRegularExpression item(
        QStringLiteral("\\G\\s*([A-Z]+)(?:\\{([^}]+)\\})?\\s*(==|!=|\\+=|-=|:=|=)\\s*\"((?:[^\"\\\\]|\\\\.)*)\"\\s*(,|$)"));
    items->clear();
    int at = 0;
    while (at < line.size()) {
        const QRegularExpressionMatch match = item.match(line, at);
        if (!match.hasMatch()) {
            *error = QStringLiteral("not an item at column %1: %2").arg(at + 1).arg(line.mid(at));
            return false;
        }
        const RuleItem parsed{match.captured(1), match.captured(2), match.captured(3), match.captured(4)};
        if (!kKeys.contains(parsed.key)) {
            *error = QStringLiteral("unknown key ") + parsed.key;
            return false;
        }
        const bool matches = parsed.op == QLatin1String("==") || parsed.op == QLatin1String("!=");
        const KeyUse use = kKeys.value(parsed.key);
        if ((matches && use == AssignOnly) || (!matches && use == MatchOnly)) {
            *error = parsed.key + QStringLiteral(" does not take ") + parsed.op;
            return false;
        }
        items->append(parsed);
        at = match.capturedEnd();
        if (match.captured(5).isEmpty())
            break;
        if (at >= line.size()) {
            *error = QStringLiteral("a comma ends the rule");
            return false;
        }
    }
    if (items->isEmpty()) {
        *error = QStringLiteral("no item");
        return false;
    }
    return true;
}

QStringList meaningfulLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString text = line.trimmed();
        if (!text.isEmpty() && !text.startsWith(QLatin1Char('#')))
            lines << text;
    }
    return lines;
}

QString sourceFile(const QString& name)
{
    return qEnvironmentVariable("VORN_SOURCE_DIR") + QStringLiteral("/packaging/") + name;
}

const QString kRules = QStringLiteral("70-vorn-uinput.rules");

} // namespace

class TestUinputRules : public QObject
{
    Q_OBJECT
private slots:
    void theParserRefusesWhatUdevRefuses_data();
    void theParserRefusesWhatUdevRefuses();
    void theRuleGivesTheActiveUserTheNode();
    void udevVerifiesTheRule();
    void theModuleIsLoadedAtBoot();
};

void TestUinputRules::theParserRefusesWhatUdevRefuses_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("valid");
    QTest::newRow("the shipped form") << "KERNEL==\"uinput\", SUBSYSTEM==\"misc\", TAG+=\"uaccess\"" << true;
    QTest::newRow("an attribute") << "SUBSYSTEM==\"misc\", ATTR{dev}==\"10:223\", MODE=\"0660\"" << true;
    QTest::newRow("a match key assigned") << "KERNEL=\"uinput\", TAG+=\"uaccess\"" << false;
    QTest::newRow("an assignment key matched") << "KERNEL==\"uinput\", OPTIONS==\"static_node=uinput\"" << false;
    QTest::newRow("an unknown key") << "KERNAL==\"uinput\", TAG+=\"uaccess\"" << false;
    QTest::newRow("a value without its closing quote") << "KERNEL==\"uinput, TAG+=\"uaccess\"" << false;
    QTest::newRow("no comma between items") << "KERNEL==\"uinput\" TAG+=\"uaccess\"" << false;
    QTest::newRow("a comma at the end") << "KERNEL==\"uinput\"," << false;
    QTest::newRow("an unquoted value") << "KERNEL==uinput" << false;
}

void TestUinputRules::theParserRefusesWhatUdevRefuses()
{
    QFETCH(QString, line);
    QFETCH(bool, valid);
    QList<RuleItem> items;
    QString error;
    QCOMPARE(parseRule(line, &items, &error), valid);
}

void TestUinputRules::theRuleGivesTheActiveUserTheNode()
{
    const QStringList lines = meaningfulLines(sourceFile(kRules));
    QCOMPARE(lines.size(), 1);
    QList<RuleItem> items;
    QString error;
    QVERIFY2(parseRule(lines.first(), &items, &error), qPrintable(error));
    QStringList seen;
    for (const RuleItem& item : items)
        seen << item.key + item.op + item.value;
    QCOMPARE(seen, (QStringList{"KERNEL==uinput", "SUBSYSTEM==misc", "TAG+=uaccess", "OPTIONS+=static_node=uinput"}));
    // logind turns the tag into the active user's access in 73-seat-late.rules: the rule comes first.
    QVERIFY(kRules.section(QLatin1Char('-'), 0, 0).toInt() < 73);
}

void TestUinputRules::udevVerifiesTheRule()
{
    const QString udevadm = QStandardPaths::findExecutable(QStringLiteral("udevadm"), {"/usr/bin", "/bin", "/sbin"});
    if (udevadm.isEmpty())
        QSKIP("no udevadm here: the rule is checked by the parser above");
    QProcess verify;
    verify.setProcessChannelMode(QProcess::MergedChannels);
    verify.start(udevadm, {QStringLiteral("verify"), sourceFile(kRules)});
    QVERIFY(verify.waitForFinished(20000));
    const QByteArray said = verify.readAll();
    if (said.contains("Unknown command") || said.contains("unknown command"))
        QSKIP("this udevadm has no \"verify\" (systemd before 253): the rule is checked by the parser above");
    QVERIFY2(verify.exitStatus() == QProcess::NormalExit && verify.exitCode() == 0, said.constData());
}

void TestUinputRules::theModuleIsLoadedAtBoot()
{
    // modules-load.d(5): one module name a line.
    const QStringList lines = meaningfulLines(sourceFile(QStringLiteral("vorn-modules-load.conf")));
    QCOMPARE(lines, QStringList{"uinput"});
}

QTEST_GUILESS_MAIN(TestUinputRules)
#include "tst_uinputrules.moc"
