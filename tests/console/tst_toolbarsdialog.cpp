// The Toolbars dialog and its preview against the real daemon: the list of a device's toolbars
// and its order, Add and Delete with what they store, spin box edits written once after the
// timer and before the dialog closes, placement on and off the screen, calibration of one
// toolbar, toolbar records turning items khaki and filling the preview's cells, and the
// preview's grid read from a grab.

#include "consolefixture.h"
#include "modalanswer.h"
#include "probeclient.h"

#include "console/agentlauncher.h"
#include "console/rename.h"
#include "console/toolbar.h"
#include "console/toolbars.h"

#include "platform/pathmapper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {
const unsigned char kDevice = 2;
const unsigned char kOther = 5;
const QColor kKhaki("khaki");

// One toolbar's fields as stored.
struct Fields
{
    QString name;
    int x = 0, y = 0, w = 16383, h = 16383, columns = 1, rows = 1, offScreen = 0, enabled = 1;
};

const char* const kIntegers[] = {"x", "y", "w", "h", "columns", "rows", "off_screen", "enabled"};

QStringList valuesOf(const Fields& fields)
{
    return {fields.name,
            QString::number(fields.x),
            QString::number(fields.y),
            QString::number(fields.w),
            QString::number(fields.h),
            QString::number(fields.columns),
            QString::number(fields.rows),
            QString::number(fields.offScreen),
            QString::number(fields.enabled)};
}

QStringList stored(unsigned char device, int toolbar)
{
    QStringList values{ConsoleFixture::get(device, QString("toolbar.%1.name").arg(toolbar))};
    for (const char* field : kIntegers)
        values << ConsoleFixture::get(device, QString("toolbar.%1.%2").arg(toolbar).arg(field));
    return values;
}

bool store(unsigned char device, int toolbar, const Fields& fields)
{
    const QStringList values = valuesOf(fields);
    bool ok = ConsoleFixture::set(device, QString("toolbar.%1.name").arg(toolbar), values.first());
    for (int i = 0; i < 8; ++i)
        ok = ConsoleFixture::set(device, QString("toolbar.%1.%2").arg(toolbar).arg(kIntegers[i]), values.at(i + 1)) && ok;
    return ok;
}

bool storeToolbars(unsigned char device, const QList<Fields>& toolbars)
{
    bool ok = true;
    for (int n = 0; n < toolbars.size(); ++n)
        ok = store(device, n, toolbars.at(n)) && ok;
    return ConsoleFixture::set(device, "toolbars.count", QString::number(toolbars.size())) && ok;
}

QList<Fields> named(const QStringList& names)
{
    QList<Fields> toolbars;
    for (int n = 0; n < names.size(); ++n) {
        Fields fields;
        fields.name = names.at(n);
        fields.x = 1000 * (n + 1);
        fields.columns = n + 2;
        toolbars << fields;
    }
    return toolbars;
}

QTreeWidget* list(QWidget& dialog)
{
    return control<QTreeWidget>(dialog, "theTWToolbars");
}

QStringList items(QWidget& dialog)
{
    QStringList texts;
    for (int i = 0; i < list(dialog)->topLevelItemCount(); ++i)
        texts << list(dialog)->topLevelItem(i)->text(0);
    return texts;
}

QTreeWidgetItem* item(QWidget& dialog, int toolbar)
{
    for (int i = 0; i < list(dialog)->topLevelItemCount(); ++i) {
        if (list(dialog)->topLevelItem(i)->data(0, Qt::UserRole).toInt() == toolbar)
            return list(dialog)->topLevelItem(i);
    }
    qFatal("no item of toolbar %d", toolbar);
}

void select(QWidget& dialog, int toolbar)
{
    list(dialog)->clearSelection();
    item(dialog, toolbar)->setSelected(true);
}

QString page(QWidget& dialog)
{
    return control<QStackedWidget>(dialog, "stackedWidget")->currentWidget()->objectName();
}

bool khaki(QWidget& dialog, int toolbar)
{
    return item(dialog, toolbar)->background(0).color() == kKhaki;
}

bool framesKhaki(QWidget& dialog)
{
    return control<QLabel>(dialog, "theToolbarPosition")->styleSheet().contains("khaki")
           && control<QWidget>(dialog, "theToolbarPositionOffScreen")->styleSheet().contains("khaki");
}

// The preview's cells that show khaki at their middle, as "column.row".
QStringList filledCells(Toolbar& preview, int columns, int rows)
{
    const QImage image = preview.grab().toImage();
    QStringList cells;
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            const QPoint middle(int((c + 0.5) * image.width() / columns), int((r + 0.5) * image.height() / rows));
            if (QColor(image.pixel(middle)) == kKhaki)
                cells << QString("%1.%2").arg(c).arg(r);
        }
    }
    return cells;
}

// The SQL statements of the daemon's log lines ("<time>: SQL: <text>", continued on lines of
// blanks after the time).
QStringList sqlStatements(const QByteArray& log)
{
    QStringList statements;
    for (const QByteArray& line : log.split('\n')) {
        const int text = line.indexOf(": ");
        if (text < 0)
            continue;
        const QString rest = QString::fromUtf8(line.mid(text + 2));
        if (rest.startsWith("SQL: "))
            statements << rest.mid(5).trimmed();
        else if (rest.startsWith(' ') && !statements.isEmpty())
            statements.last() += ' ' + rest.trimmed();
    }
    return statements;
}

}

class TestToolbarsDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aDeviceWithoutToolbars();
    void theListRunsByText();
    void addStoresTheNewToolbarCountLast();
    void deleteMovesTheLastToolbarIntoTheGap_data();
    void deleteMovesTheLastToolbarIntoTheGap();
    void deleteOfAStaleListStoresNothing();
    void selectingAToolbarWritesNothing();
    void spinBoxEditsAreWrittenOnceAfterTheLast();
    void editsAreWrittenBeforeTheDialogCloses_data();
    void editsAreWrittenBeforeTheDialogCloses();
    void placementOnAndOffTheScreen();
    void enabledIsWrittenAtOnce();
    void theSelectedToolbarFollowsWritesElsewhere();
    void calibrateStartsTheToolForTheToolbar();
    void toolbarRecordsMarkTheHeldCells_data();
    void toolbarRecordsMarkTheHeldCells();
    void previewGrid_data();
    void previewGrid();
    void previewFillsTheTouchedCell();

private:
    std::unique_ptr<Toolbars> open(int toolbar = 0);
    bool post(const QList<_PointerEvent>& records);
    int changes();

    std::unique_ptr<ConsoleFixture> theFixture;
};

void TestToolbarsDialog::initTestCase()
{
    Q_INIT_RESOURCE(daemon);
    // The SQL lines of the daemon's log show the order of the writes.
    theFixture.reset(new ConsoleFixture({kDevice, kOther}, QStringList(), "logsql=y\n"));
    QVERIFY2(theFixture->start(), qPrintable(theFixture->error()));
    QVERIFY(ConsoleFixture::set(kDevice, "device_name", "Front panel"));
}

void TestToolbarsDialog::init()
{
    for (const unsigned char device : {kDevice, kOther}) {
        ConsoleFixture::remove(device, "toolbar.*");
        ConsoleFixture::remove(device, "toolbars.count");
    }
}

void TestToolbarsDialog::cleanup()
{
    QDir(PathMapper::map("/Applications")).removeRecursively();
}

std::unique_ptr<Toolbars> TestToolbarsDialog::open(int toolbar)
{
    std::unique_ptr<Toolbars> dialog(new Toolbars(nullptr));
    dialog->show();
    if (toolbar != 0)
        select(*dialog, toolbar);
    changes();
    return dialog;
}

bool TestToolbarsDialog::post(const QList<_PointerEvent>& records)
{
    for (const _PointerEvent& record : records) {
        if (HXApiPostPointerEvent(&record) != 1)
            return false;
    }
    return theFixture->drain();
}

int TestToolbarsDialog::changes()
{
    if (!theFixture->drain())
        qWarning("the records were not drained");
    return theFixture->takeSettingsChanges();
}

void TestToolbarsDialog::aDeviceWithoutToolbars()
{
    std::unique_ptr<Toolbars> dialog = open();
    QCOMPARE(control<QComboBox>(*dialog, "theCBDevice")->currentText(), QString("2 - Front panel"));
    QVERIFY(items(*dialog).isEmpty());
    QCOMPARE(page(*dialog), QString("page_2"));
    QVERIFY(!control<QPushButton>(*dialog, "theCalibrate")->isEnabled());
    QVERIFY(!control<QToolButton>(*dialog, "theHBDelete")->isEnabled());
    QVERIFY(control<QToolButton>(*dialog, "theHBAdd")->isEnabled());
}

void TestToolbarsDialog::theListRunsByText()
{
    QStringList names;
    for (int n = 0; n < 11; ++n)
        names << QString("Key %1").arg(n);
    QVERIFY(storeToolbars(kDevice, named(names)));
    QVERIFY(storeToolbars(kOther, named({"Elsewhere"})));
    std::unique_ptr<Toolbars> dialog = open();
    QStringList order;
    for (const QString& text : items(*dialog))
        order << text.section(" - ", 0, 0);
    QCOMPARE(order, (QStringList{"0", "1", "10", "2", "3", "4", "5", "6", "7", "8", "9"}));
    QCOMPARE(items(*dialog).at(2), QString("10 - Key 10"));
    // Toolbar 0 is selected and loaded.
    QVERIFY(item(*dialog, 0)->isSelected());
    QCOMPARE(page(*dialog), QString("page"));
    QCOMPARE(control<QSpinBox>(*dialog, "theSBX")->value(), 1000);

    QComboBox* devices = control<QComboBox>(*dialog, "theCBDevice");
    devices->setCurrentIndex(devices->findData(kOther));
    QCOMPARE(items(*dialog), QStringList{"0 - Elsewhere"});
    QCOMPARE(changes(), 0);
}

void TestToolbarsDialog::addStoresTheNewToolbarCountLast()
{
    QVERIFY(storeToolbars(kDevice, named({"Left", "Right", "Top"})));
    std::unique_ptr<Toolbars> dialog = open();
    QString title;
    QString offered = "unset";
    answerNextModal(this, [&](QWidget* modal) {
        Rename* rename = qobject_cast<Rename*>(modal);
        QVERIFY(rename);
        title = rename->windowTitle();
        offered = rename->GetName();
        control<QLineEdit>(*rename, "lineEdit")->setText("Keypad");
        control<QDialogButtonBox>(*rename, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    QFile log(theFixture->daemon().logFile());
    QVERIFY(log.open(QIODevice::ReadOnly));
    log.seek(log.size());
    control<QToolButton>(*dialog, "theHBAdd")->click();
    QCOMPARE(title, QString("Add toolbar"));
    QCOMPARE(offered, QString());

    Fields added;
    added.name = "Keypad";
    QCOMPARE(stored(kDevice, 3), valuesOf(added));
    QCOMPARE(ConsoleFixture::get(kDevice, "toolbars.count"), QString("4"));
    QCOMPARE(changes(), 10);
    QVERIFY(item(*dialog, 3)->isSelected());
    QCOMPARE(item(*dialog, 3)->text(0), QString("3 - Keypad"));

    // The count is the last of the new toolbar's writes.
    QStringList written;
    const QRegularExpression name("'(toolbar\\.3\\.[a-z_]+|toolbars\\.count)'");
    for (const QString& statement : sqlStatements(log.readAll())) {
        if (statement.startsWith("insert into vorn_setting") || statement.startsWith("update vorn_setting"))
            written << name.match(statement).captured(1);
    }
    QCOMPARE(written, (QStringList{"toolbar.3.name", "toolbar.3.x", "toolbar.3.y", "toolbar.3.w", "toolbar.3.h",
                                   "toolbar.3.columns", "toolbar.3.rows", "toolbar.3.off_screen", "toolbar.3.enabled",
                                   "toolbars.count"}));

    // Cancel adds nothing.
    answerNextModal(this, [&](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
    control<QToolButton>(*dialog, "theHBAdd")->click();
    QCOMPARE(changes(), 0);
    QCOMPARE(ConsoleFixture::get(kDevice, "toolbars.count"), QString("4"));
}

void TestToolbarsDialog::deleteMovesTheLastToolbarIntoTheGap_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("deleted");

    QTest::newRow("toolbar 1 of four") << 4 << 1;
    QTest::newRow("the last of four") << 4 << 3;
    QTest::newRow("the only one") << 1 << 0;
}

void TestToolbarsDialog::deleteMovesTheLastToolbarIntoTheGap()
{
    QFETCH(int, count);
    QFETCH(int, deleted);
    QList<Fields> toolbars = named({"Left", "Right", "Top", "Bottom"}).mid(0, count);
    toolbars.last().offScreen = 1;
    toolbars.last().enabled = 0;
    toolbars.last().rows = 3;
    QVERIFY(storeToolbars(kDevice, toolbars));
    std::unique_ptr<Toolbars> dialog = open(deleted);
    control<QToolButton>(*dialog, "theHBDelete")->click();

    QCOMPARE(ConsoleFixture::get(kDevice, "toolbars.count"), QString::number(count - 1));
    QCOMPARE(stored(kDevice, deleted), valuesOf(toolbars.last()));
    // The former last index keeps its fields beyond the count; the others keep their numbers.
    QCOMPARE(stored(kDevice, count - 1), valuesOf(toolbars.last()));
    for (int n = 0; n < count - 1; ++n) {
        if (n != deleted)
            QCOMPARE(stored(kDevice, n), valuesOf(toolbars.at(n)));
    }
    QCOMPARE(items(*dialog).size(), count - 1);
    if (count > 1)
        QVERIFY(item(*dialog, 0)->isSelected());
    else
        QCOMPARE(page(*dialog), QString("page_2"));
}

void TestToolbarsDialog::deleteOfAStaleListStoresNothing()
{
    QVERIFY(storeToolbars(kDevice, named({"Left", "Right"})));
    std::unique_ptr<Toolbars> dialog = open(1);
    // Another program deleted the toolbars meanwhile.
    QVERIFY(ConsoleFixture::set(kDevice, "toolbars.count", "0"));
    changes();
    control<QToolButton>(*dialog, "theHBDelete")->click();
    QCOMPARE(changes(), 0);
    QCOMPARE(ConsoleFixture::get(kDevice, "toolbars.count"), QString("0"));
    QCOMPARE(stored(kDevice, 1), valuesOf(named({"Left", "Right"}).at(1)));
    QVERIFY(items(*dialog).isEmpty());
}

void TestToolbarsDialog::selectingAToolbarWritesNothing()
{
    QList<Fields> toolbars = named({"Plain", "Out of range"});
    toolbars[1].x = 70000;
    toolbars[1].columns = 150;
    toolbars[1].w = 0;
    QVERIFY(storeToolbars(kDevice, toolbars));
    std::unique_ptr<Toolbars> dialog = open();
    select(*dialog, 1);
    QCOMPARE(control<QSpinBox>(*dialog, "theSBX")->value(), 65535);
    QCOMPARE(control<QSpinBox>(*dialog, "theSBColumns")->value(), 99);
    QCOMPARE(control<QSpinBox>(*dialog, "theSBWidth")->value(), 1);
    select(*dialog, 0);
    select(*dialog, 1);
    QVERIFY(!dialog->findChild<QTimer*>("updateTimer")->isActive());
    dialog.reset();
    QCOMPARE(changes(), 0);
    QCOMPARE(stored(kDevice, 1), valuesOf(toolbars.at(1)));
}

void TestToolbarsDialog::spinBoxEditsAreWrittenOnceAfterTheLast()
{
    QVERIFY(storeToolbars(kDevice, named({"Left", "Right"})));
    std::unique_ptr<Toolbars> dialog = open(1);
    QTimer* timer = dialog->findChild<QTimer*>("updateTimer");
    QCOMPARE(timer->interval(), 200);
    QVERIFY(timer->isSingleShot());
    QSignalSpy fired(timer, &QTimer::timeout);
    QSpinBox* x = control<QSpinBox>(*dialog, "theSBX");
    QSpinBox* width = control<QSpinBox>(*dialog, "theSBWidth");
    x->setValue(5000);
    width->setValue(20000);
    x->setValue(6000);
    width->setValue(30000);
    // Nothing is written while the timer runs.
    QVERIFY(timer->isActive());
    QCOMPARE(ConsoleFixture::get(kDevice, "toolbar.1.x"), QString("2000"));
    QCOMPARE(ConsoleFixture::get(kDevice, "toolbar.1.w"), QString("16383"));
    QVERIFY(fired.wait(5000));
    QCOMPARE(changes(), 2);
    QCOMPARE(ConsoleFixture::get(kDevice, "toolbar.1.x"), QString("6000"));
    QCOMPARE(ConsoleFixture::get(kDevice, "toolbar.1.w"), QString("30000"));
    QCOMPARE(stored(kDevice, 0), valuesOf(named({"Left"}).first()));
    // The rectangle follows: 30000 of 65535 of the monitor frame's 371 pixels.
    QCOMPARE(control<QLabel>(*dialog, "theToolbarPosition")->geometry(), QRect(33, 0, 169, 55));
}

void TestToolbarsDialog::editsAreWrittenBeforeTheDialogCloses_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("close button") << "close";
    QTest::newRow("escape") << "escape";
    QTest::newRow("the dialog goes") << "destroy";
}

void TestToolbarsDialog::editsAreWrittenBeforeTheDialogCloses()
{
    QFETCH(QString, how);
    QVERIFY(storeToolbars(kDevice, named({"Left"})));
    std::unique_ptr<Toolbars> dialog = open();
    control<QSpinBox>(*dialog, "theSBRows")->setValue(4);
    control<QSpinBox>(*dialog, "theSBY")->setValue(800);
    if (how == "close")
        control<QDialogButtonBox>(*dialog, "buttonBox")->button(QDialogButtonBox::Close)->click();
    else if (how == "escape")
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
    else
        dialog.reset();
    QVERIFY(!dialog || !dialog->isVisible());
    QCOMPARE(ConsoleFixture::get(kDevice, "toolbar.0.rows"), QString("4"));
    QCOMPARE(ConsoleFixture::get(kDevice, "toolbar.0.y"), QString("800"));
    dialog.reset();
    QCOMPARE(changes(), 2);
}

void TestToolbarsDialog::placementOnAndOffTheScreen()
{
    QList<Fields> toolbars = named({"On", "Strip"});
    toolbars[0].x = 16383;
    toolbars[0].y = 0;
    toolbars[0].h = 32767;
    toolbars[1].offScreen = 1;
    QVERIFY(storeToolbars(kDevice, toolbars));
    std::unique_ptr<Toolbars> dialog = open();
    QLabel* rectangle = control<QLabel>(*dialog, "theToolbarPosition");
    QWidget* strip = control<QWidget>(*dialog, "theToolbarPositionOffScreen");
    QCOMPARE(rectangle->geometry(), QRect(92, 0, 92, 110));
    QVERIFY(rectangle->isVisible() && !strip->isVisible());
    QVERIFY(control<QRadioButton>(*dialog, "theOnScreen")->isChecked());

    select(*dialog, 1);
    QVERIFY(!rectangle->isVisible() && strip->isVisible());
    QCOMPARE(control<QLabel>(*dialog, "theToolbarNameOffScreen")->text(), QString("Strip"));
    for (const char* box : {"theSBX", "theSBY", "theSBWidth", "theSBHeight"})
        QVERIFY2(!control<QSpinBox>(*dialog, box)->isEnabled(), box);
    QVERIFY(control<QSpinBox>(*dialog, "theSBColumns")->isEnabled());

    control<QRadioButton>(*dialog, "theOnScreen")->click();
    QCOMPARE(ConsoleFixture::get(kDevice, "toolbar.1.off_screen"), QString("0"));
    QVERIFY(!control<QRadioButton>(*dialog, "theOffScreen")->isChecked());
    QVERIFY(rectangle->isVisible() && !strip->isVisible());
    for (const char* box : {"theSBX", "theSBY", "theSBWidth", "theSBHeight"})
        QVERIFY2(control<QSpinBox>(*dialog, box)->isEnabled(), box);
    control<QRadioButton>(*dialog, "theOffScreen")->click();
    QCOMPARE(ConsoleFixture::get(kDevice, "toolbar.1.off_screen"), QString("1"));
    QCOMPARE(changes(), 2);
}

void TestToolbarsDialog::enabledIsWrittenAtOnce()
{
    QVERIFY(storeToolbars(kDevice, named({"Left", "Right"})));
    std::unique_ptr<Toolbars> dialog = open(1);
    QCheckBox* enabled = control<QCheckBox>(*dialog, "theEnabled");
    QVERIFY(enabled->isChecked());
    enabled->click();
    QCOMPARE(ConsoleFixture::get(kDevice, "toolbar.1.enabled"), QString("0"));
    QCOMPARE(ConsoleFixture::get(kDevice, "toolbar.0.enabled"), QString("1"));
    QCOMPARE(changes(), 1);
}

void TestToolbarsDialog::theSelectedToolbarFollowsWritesElsewhere()
{
    QVERIFY(storeToolbars(kDevice, named({"Left", "Right"})));
    std::unique_ptr<Toolbars> dialog = open(1);
    // As the calibration tool stores a toolbar's corners.
    ProbeClient calibration;
    QVERIFY(calibration.start(theFixture->daemon().port()));
    for (const QString& item : {QString("name=toolbar.1.x\tvalue=32767"), QString("name=toolbar.1.w\tvalue=16383")})
        QVERIFY(calibration.call("setsetting", (item.split('\t') + QStringList{"id=2", "is_int=y", "is_device=y"})).ok);
    QVERIFY(theFixture->drain());
    QCOMPARE(control<QSpinBox>(*dialog, "theSBX")->value(), 32767);
    QCOMPARE(control<QSpinBox>(*dialog, "theSBWidth")->value(), 16383);
    QCOMPARE(control<QLabel>(*dialog, "theToolbarPosition")->geometry(), QRect(185, 0, 92, 55));
    // Loading what was written elsewhere writes nothing back.
    QVERIFY(!dialog->findChild<QTimer*>("updateTimer")->isActive());
}

void TestToolbarsDialog::calibrateStartsTheToolForTheToolbar()
{
    QVERIFY(storeToolbars(kDevice, named({"Left", "Right"})));
    const QString program = ConsoleFixture::toolPath("/Applications/Utilities", AgentLauncher::kCalibrate);
    QVERIFY(ConsoleFixture::makeProgram(program));
    std::unique_ptr<Toolbars> dialog = open(1);
    const int before = theFixture->commands.calls().size();
    control<QPushButton>(*dialog, "theCalibrate")->click();
    const QList<RecordingCommandRunner::Call> calls = theFixture->commands.calls().mid(before);
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().program, program);
    QCOMPARE(calls.first().arguments, (QStringList{"device=2", "toolbar=1"}));
    QCOMPARE(calls.first().workingFolder, QCoreApplication::applicationDirPath());
}

void TestToolbarsDialog::toolbarRecordsMarkTheHeldCells_data()
{
    // Each step: "<device> <contact> <toolbar> <column> <row> down|up"; after it the toolbars
    // that are khaki, the selected toolbar's frames khaki or not, and the preview's filled cells.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("khaki");    // per step: toolbars joined with ","
    QTest::addColumn<QStringList>("frames");   // per step: "y" or "n"
    QTest::addColumn<QStringList>("cells");    // per step: cells joined with ","

    QTest::newRow("one finger")
        << QStringList{"2 0 1 2 0 down", "2 0 1 2 0 up"} << QStringList{"1", ""} << QStringList{"y", "n"}
        << QStringList{"2.0", ""};
    QTest::newRow("two fingers on one cell")
        << QStringList{"2 0 1 1 0 down", "2 1 1 1 0 down", "2 0 1 1 0 up", "2 1 1 1 0 up"}
        << QStringList{"1", "1", "1", ""} << QStringList{"y", "y", "y", "n"} << QStringList{"1.0", "1.0", "1.0", ""};
    QTest::newRow("two fingers on two cells")
        << QStringList{"2 0 1 0 0 down", "2 1 1 3 0 down", "2 0 1 0 0 up", "2 1 1 3 0 up"}
        << QStringList{"1", "1", "1", ""} << QStringList{"y", "y", "y", "n"}
        << QStringList{"0.0", "0.0,3.0", "3.0", ""};
    QTest::newRow("a toolbar that is not selected")
        << QStringList{"2 0 0 1 0 down", "2 0 0 1 0 up"} << QStringList{"0", ""} << QStringList{"n", "n"}
        << QStringList{"", ""};
    QTest::newRow("another device") << QStringList{"5 0 1 2 0 down", "5 0 1 2 0 up"} << QStringList{"", ""}
                                    << QStringList{"n", "n"} << QStringList{"", ""};
    QTest::newRow("an end without its start") << QStringList{"2 4 1 2 0 up"} << QStringList{""} << QStringList{"n"}
                                              << QStringList{""};
    QTest::newRow("the end's own cell is not used")
        << QStringList{"2 0 1 2 0 down", "2 0 0 0 0 up"} << QStringList{"1", ""} << QStringList{"y", "n"}
        << QStringList{"2.0", ""};
}

void TestToolbarsDialog::toolbarRecordsMarkTheHeldCells()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, khaki);
    QFETCH(QStringList, frames);
    QFETCH(QStringList, cells);
    QList<Fields> toolbars = named({"Left", "Keys"});
    toolbars[1].columns = 4;
    QVERIFY(storeToolbars(kDevice, toolbars));
    std::unique_ptr<Toolbars> dialog = open(1);
    control<QTabWidget>(*dialog, "tabWidget")->setCurrentIndex(1);
    Toolbar* preview = control<Toolbar>(*dialog, "theToolbarLayout");
    for (int i = 0; i < steps.size(); ++i) {
        const QStringList step = steps.at(i).split(' ');
        QVERIFY(post({pointerrecords::toolbarRecord(step[0].toInt(), step[1].toInt(), step[2].toInt(), step[3].toInt(), step[4].toInt(),
                                    step[5] == "down")}));
        QStringList marked;
        for (int toolbar : {0, 1}) {
            if (::khaki(*dialog, toolbar))
                marked << QString::number(toolbar);
        }
        QCOMPARE(marked.join(","), khaki.at(i));
        QCOMPARE(QString(framesKhaki(*dialog) ? "y" : "n"), frames.at(i));
        QCOMPARE(filledCells(*preview, 4, 1).join(","), cells.at(i));
    }
}

void TestToolbarsDialog::previewGrid_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("xs"); // the vertical lines
    QTest::addColumn<QList<int>>("ys"); // the horizontal lines

    QTest::newRow("4 x 1") << 4 << 1 << QList<int>{120, 240, 360} << QList<int>();
    QTest::newRow("1 x 3") << 1 << 3 << QList<int>() << QList<int>{70, 140};
    QTest::newRow("no columns") << 0 << 2 << QList<int>() << QList<int>();
    QTest::newRow("no rows") << 3 << 0 << QList<int>() << QList<int>();
    QTest::newRow("a negative count") << -2 << 2 << QList<int>() << QList<int>();
}

void TestToolbarsDialog::previewGrid()
{
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(QList<int>, xs);
    QFETCH(QList<int>, ys);
    Fields fields;
    fields.columns = columns;
    fields.rows = rows;
    QVERIFY(storeToolbars(kDevice, {Fields(), fields}));
    Toolbar preview(nullptr);
    preview.resize(481, 211);
    preview.Setup(kDevice, 1);
    // The last cell is held: its fill lies past the lines looked for.
    preview.SetTouching(qMax(columns, 1) - 1, qMax(rows, 1) - 1, true);
    const QImage image = preview.grab().toImage();
    QList<int> vertical, horizontal;
    QList<QPoint> khakiPixels;
    for (int x = 0; x < image.width(); ++x) {
        if (QColor(image.pixel(x, 105)) == QColor(Qt::lightGray) && QColor(image.pixel(x, 30)) == QColor(Qt::lightGray))
            vertical << x;
    }
    for (int y = 0; y < image.height(); ++y) {
        if (QColor(image.pixel(60, y)) == QColor(Qt::lightGray) && QColor(image.pixel(400, y)) == QColor(Qt::lightGray))
            horizontal << y;
    }
    for (int y = 0; y < image.height(); y += 5) {
        for (int x = 0; x < image.width(); x += 5) {
            if (QColor(image.pixel(x, y)) == kKhaki)
                khakiPixels << QPoint(x, y);
        }
    }
    // A line of width 2 at x covers the pixels x - 1 and x.
    QList<int> expectedX, expectedY;
    for (int x : qAsConst(xs))
        expectedX << x - 1 << x;
    for (int y : qAsConst(ys))
        expectedY << y - 1 << y;
    QCOMPARE(vertical, expectedX);
    QCOMPARE(horizontal, expectedY);
    // Without a grid no cell is drawn, touched or not.
    QCOMPARE(khakiPixels.isEmpty(), columns < 1 || rows < 1);
}

void TestToolbarsDialog::previewFillsTheTouchedCell()
{
    Fields fields;
    fields.columns = 4;
    QVERIFY(storeToolbars(kDevice, {fields}));
    Toolbar preview(nullptr);
    preview.resize(481, 211);
    preview.Setup(kDevice, 0);
    preview.SetTouching(1, 0, true);
    preview.SetTouching(1, 0, true);
    const QImage image = preview.grab().toImage();
    QRect filled;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (QColor(image.pixel(x, y)) == kKhaki)
                filled |= QRect(x, y, 1, 1);
        }
    }
    QCOMPARE(filled, QRect(QPoint(121, 1), QPoint(238, 210)));
    // A cell held twice is one cell: one end clears it.
    preview.SetTouching(1, 0, false);
    QCOMPARE(filledCells(preview, 4, 1), QStringList());
}

QTEST_MAIN(TestToolbarsDialog)
#include "tst_toolbarsdialog.moc"
