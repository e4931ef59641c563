// The console dialogs against the real daemon with no device registered: the list of supported
// controller types (also the Settings dialog's page for no devices), the name question, the
// change history, the About box, and the Status dialog's question before its diagnostics.

#include "consolefixture.h"
#include "daemonfixture.h"
#include "modalanswer.h"
#include "screenshot.h"

#include "console/about.h"
#include "console/history.h"
#include "console/rename.h"
#include "console/settings.h"
#include "console/status.h"
#include "console/supported.h"

#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>
#include <QTreeWidget>
#include <QtTest>

namespace {
// Serves both as the id of the added serial type and as the stored number of controllers, so the
// catalogue ends with that type.
const int kSerialController = 3;
// Each entry is a bold label, a non-breaking space, a text and a line break. It is pasted into a
// quoted SQL literal below, so it must not contain an apostrophe.
const QString kHistory = "<b>Version:</b>&nbsp;06.00.465<br>"
                         "<b>Changes:</b>&nbsp;Console dialogs for status, settings and toolbars.<br>"
                         "<b>Fixed:</b>&nbsp;Toolbar edits made just before closing are kept.<br>";

// The rows of a list, columns joined with " | ".
QStringList rows(QTreeWidget* list)
{
    QStringList texts;
    // Reads top-level items only. An empty cell still gets its separator, which is why expected
    // rows can end in " | ".
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int column = 0; column < list->columnCount(); ++column)
            cells << list->topLevelItem(i)->text(column);
        texts << cells.join(" | ");
    }
    return texts;
}

// The last column is the PnP information, empty for the virtual and serial types.
const QStringList kCatalogue{"001 | HID touch screen | 0eef;7224,790a", "002 | Virtual touch device | ",
                             "003 | Serial touch screen | "};
}

class TestConsoleDialogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void supportedListsTheControllerTypes_data();
    void supportedListsTheControllerTypes();
    void idsHaveAtLeastThreeDigits();
    void settingsWithoutDevices();
    void renameGivesTheFieldOnOkOnly_data();
    void renameGivesTheFieldOnOkOnly();
    void historyShowsOneRowPerEntry();
    void historyOpensEmptyWhenItCannotBeRead();
    void aboutShowsTheVersions_data();
    void aboutShowsTheVersions();
    void statusAsksOnceBeforeItsDiagnostics_data();
    void statusAsksOnceBeforeItsDiagnostics();
    void statusMessageRowGoesWithTheFirstDevice();

private:
    // One daemon and one database serve all the tests, so a test that adds a device or alters a
    // table has to undo it.
    std::unique_ptr<ConsoleFixture> theFixture;
};

void TestConsoleDialogs::initTestCase()
{
    // Registers the resource collection named daemon explicitly, as Qt requires when a collection
    // is linked in from a static library.
    Q_INIT_RESOURCE(daemon);
    QStringList statements = ConsoleFixture::serialControllerType(kSerialController);
    // The delete comes first so that the table holds exactly one row, whatever the database was
    // created with.
    statements << "delete from vorn_history" << QString("insert into vorn_history (history) values ('%1')").arg(kHistory);
    // The empty list means that no device is registered, the state most of these dialogs are
    // tested in.
    theFixture.reset(new ConsoleFixture(QList<int>(), statements));
    QVERIFY2(theFixture->start(), qPrintable(theFixture->error()));
}

void TestConsoleDialogs::cleanup()
{
    // Some tests store 0 or 1234 here or remove the value. The tests that expect the three-row
    // catalogue need it back.
    QVERIFY(ConsoleFixture::set(0, "number_of_controllers", QString::number(kSerialController)));
    ConsoleFixture::remove(0, "release");
}

void TestConsoleDialogs::supportedListsTheControllerTypes_data()
{
    QTest::addColumn<QString>("count"); // number_of_controllers; "-" none
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("the catalogue") << QString::number(kSerialController) << kCatalogue;
    QTest::newRow("no controller types") << "0" << QStringList();
    // A count that cannot be read must give an empty list, the same as a count of zero.
    QTest::newRow("the count unreadable") << "-" << QStringList();
}

void TestConsoleDialogs::supportedListsTheControllerTypes()
{
    QFETCH(QString, count);
    QFETCH(QStringList, expected);
    if (count == "-")
        QVERIFY(ConsoleFixture::remove(0, "number_of_controllers"));
    else
        QVERIFY(ConsoleFixture::set(0, "number_of_controllers", count));
    // Created after the count is changed: the list is checked without showing the dialog, so it
    // has to be filled during construction.
    Supported dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), QString("Supported"));
    QCOMPARE(control<QLabel>(dialog, "label")->text(), QString("The following devices are supported"));
    QTreeWidget* list = control<QTreeWidget>(dialog, "theSupported");
    QCOMPARE(list->headerItem()->text(2), QString("PnP Information"));
    QCOMPARE(rows(list), expected);
}

void TestConsoleDialogs::idsHaveAtLeastThreeDigits()
{
    // Far more than the three types that have values. The list has one row for each id from 1 to
    // the count, and ids without values get empty cells.
    QVERIFY(ConsoleFixture::set(0, "number_of_controllers", "1234"));
    Supported dialog(nullptr);
    const QStringList list = rows(control<QTreeWidget>(dialog, "theSupported"));
    QCOMPARE(list.size(), 1234);
    // Index 6 is id 7, padded to 007. Three digits are a minimum, so 1234 below is not cut.
    QCOMPARE(list.at(6), QString("007 |  | "));
    // Controller types past the library's 8-bit ids are listed without values.
    QCOMPARE(list.at(1233), QString("1234 |  | "));
    // Cut to 8 bits, 256 would become 0 and 1234 would become 210. Such ids must not be looked up
    // under the shortened number, which could show another type's values.
    QCOMPARE(list.at(255), QString("256 |  | "));
}

void TestConsoleDialogs::settingsWithoutDevices()
{
    Settings dialog(nullptr);
    dialog.show();
    QCOMPARE(control<QStackedWidget>(dialog, "stackedWidget")->currentWidget()->objectName(), QString("page_2"));
    QCOMPARE(rows(control<QTreeWidget>(dialog, "theSupported")), kCatalogue);
    // These three buttons act on a selected device, so they are disabled while there is none; the
    // manual and the supported list need no device.
    for (const char* button : {"theCalibrate", "theConfigure", "theTest"})
        QVERIFY2(!control<QPushButton>(dialog, button)->isEnabled(), button);
    for (const char* button : {"theManual", "theBtnSupported"})
        QVERIFY2(control<QPushButton>(dialog, button)->isEnabled(), button);
    control<QPushButton>(dialog, "theManual")->click();
    // The fixture's workspace records what the dialog asks to open, so the click is checked by
    // that record.
    QCOMPARE(theFixture->workspace.opened().size(), 1);

    // A serial device added from here is shown and can be calibrated at once.
    QPushButton* add = control<QPushButton>(dialog, "theAddSerial");
    QVERIFY(add->isVisible());
    // The page, the device list and the buttons are checked straight after the click, so all of
    // them must be updated before it returns.
    add->click();
    QCOMPARE(control<QStackedWidget>(dialog, "stackedWidget")->currentWidget()->objectName(), QString("page"));
    QComboBox* devices = control<QComboBox>(dialog, "theDevice");
    QCOMPARE(devices->count(), 1);
    // The handle is assigned when the device is added, so it is read from the entry's data instead
    // of being assumed.
    const unsigned char added = static_cast<unsigned char>(devices->currentData().toInt());
    QCOMPARE(devices->currentText(), QString("%1 - Serial touch screen").arg(added));
    for (const char* button : {"theCalibrate", "theConfigure", "theTest"})
        QVERIFY2(control<QPushButton>(dialog, button)->isEnabled(), button);
    // The Status tests below expect no registered device, so the added one must not stay behind.
    QCOMPARE(HXApiDeleteDevice(added), 1);
}

void TestConsoleDialogs::renameGivesTheFieldOnOkOnly_data()
{
    QTest::addColumn<QString>("answer"); // Ok, Cancel or Escape
    QTest::addColumn<int>("result");

    QTest::newRow("ok") << "Ok" << int(QDialog::Accepted);
    QTest::newRow("cancel") << "Cancel" << int(QDialog::Rejected);
    QTest::newRow("escape") << "Escape" << int(QDialog::Rejected);
}

void TestConsoleDialogs::renameGivesTheFieldOnOkOnly()
{
    QFETCH(QString, answer);
    QFETCH(int, result);
    Rename rename(nullptr);
    QCOMPARE(rename.windowTitle(), QString("Rename"));
    const Qt::WindowFlags hints = rename.windowFlags();
    // Checks the three hints together: if any one of them were set, the masked value would be
    // non-zero.
    QVERIFY(!(hints & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint)));
    rename.SetName("Front desk");
    QCOMPARE(rename.GetName(), QString("Front desk"));
    // exec() blocks, so the answer is queued beforehand and runs once the dialog's own event loop
    // has started.
    QTimer::singleShot(0, &rename, [&] {
        // Emptied before answering, so that the name read afterwards can be told from the "Front
        // desk" set above.
        control<QLineEdit>(rename, "lineEdit")->clear();
        if (answer == "Escape")
            QTest::keyClick(&rename, Qt::Key_Escape);
        else
            control<QDialogButtonBox>(rename, "buttonBox")
                ->button(answer == "Ok" ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
                ->click();
    });
    QCOMPARE(rename.exec(), result);
    // Empty is expected in all three rows, since the field was cleared before each answer. Only
    // the result of exec() tells Ok from Cancel and Escape.
    QCOMPARE(rename.GetName(), QString());
}

void TestConsoleDialogs::historyShowsOneRowPerEntry()
{
    History dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), QString("VORN Change History"));
    QTextEdit* view = control<QTextEdit>(dialog, "textEdit");
    QVERIFY(view->isReadOnly());
    QTextTable* table = nullptr;
    // A QTextTable is a kind of QTextFrame, so the cast picks the first table among the child
    // frames. It yields null for other frames, and the check after the loop catches a document
    // with no table.
    for (QTextFrame* frame : view->document()->rootFrame()->childFrames()) {
        if ((table = qobject_cast<QTextTable*>(frame)))
            break;
    }
    QVERIFY(table);
    // One row for each of the three entries. The line break that ends the last entry must not add
    // a fourth.
    QCOMPARE(table->rows(), 3);
    QStringList labels, texts;
    for (int row = 0; row < table->rows(); ++row) {
        QTextCursor label = table->cellAt(row, 0).firstCursorPosition();
        labels << label.block().text();
        QVERIFY(label.block().blockFormat().alignment() & Qt::AlignRight);
        // charFormat() describes the character before the cursor, so the cursor steps over the
        // first letter of the label before the weight is read.
        label.movePosition(QTextCursor::NextCharacter);
        QVERIFY(label.charFormat().fontWeight() >= QFont::Bold);
        // The text is in the third column, the label in the first.
        texts << table->cellAt(row, 2).firstCursorPosition().block().text();
    }
    QCOMPARE(labels, (QStringList{"Version:", "Changes:", "Fixed:"}));
    // Compared exactly, so the non-breaking space that follows the label in the stored text must
    // not end up in the cell.
    QCOMPARE(texts.first(), QString("06.00.465"));
    QCOMPARE(texts.last(), QString("Toolbar edits made just before closing are kept."));
}

void TestConsoleDialogs::historyOpensEmptyWhenItCannotBeRead()
{
    // The driver's query then fails.
    sqlOnFile(theFixture->daemon().databaseFile(), {"drop table vorn_history"});
    {
        // The inner scope closes the dialog before the table is created again.
        History dialog(nullptr);
        dialog.show();
        QVERIFY(control<QTextEdit>(dialog, "textEdit")->toPlainText().trimmed().isEmpty());
        QVERIFY(control<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->isVisible());
    }
    // Restores the table and its row, because the database is shared and
    // historyShowsOneRowPerEntry needs them whatever order the tests run in.
    sqlOnFile(theFixture->daemon().databaseFile(),
              {"create table vorn_history (history TEXT NOT NULL DEFAULT '')",
               QString("insert into vorn_history (history) values ('%1')").arg(kHistory)});
}

void TestConsoleDialogs::aboutShowsTheVersions_data()
{
    QTest::addColumn<QString>("release"); // "-" none stored
    QTest::addColumn<QString>("line");

    QTest::newRow("with the release") << "6.0.2 (2025-03)" << "Version 06.00.465 / 6.0.2 (2025-03)";
    // No slash left dangling: the driver's own version stands for its release.
    QTest::newRow("without the release") << "-" << "Version 06.00.465 / 06.00.463";
}

void TestConsoleDialogs::aboutShowsTheVersions()
{
    QFETCH(QString, release);
    QFETCH(QString, line);
    if (release != "-")
        QVERIFY(ConsoleFixture::set(0, "Release", release));
    About dialog(nullptr);
    dialog.show();
    // The dialog has to be shown before this check: a child of a hidden window is never visible,
    // and the check would prove nothing.
    QVERIFY(!control<QPushButton>(dialog, "theCheckForUpdates")->isVisible());
    const QStringList lines = control<QLabel>(dialog, "label_2")->text().split('\n');
    // The version line may stand anywhere between the first and last lines. On failure the whole
    // label is printed, its lines joined with slashes.
    QVERIFY2(lines.contains(line), qPrintable(lines.join(" // ")));
    QVERIFY(lines.first().contains("VORN"));
    QVERIFY(lines.last().contains(QString::number(QDate::currentDate().year())));
    // The screenshot is taken only for the row where the driver's version replaces the release.
    if (release == "-")
        QVERIFY(!saveScreenshot(dialog, "about-driver-version").isEmpty());
}

void TestConsoleDialogs::statusAsksOnceBeforeItsDiagnostics_data()
{
    QTest::addColumn<QString>("answer"); // "yes", "no", "escape"
    QTest::addColumn<bool>("opens");
    QTest::newRow("yes opens the diagnostics") << "yes" << true;
    QTest::newRow("no ends it") << "no" << false;
    QTest::newRow("escape ends it") << "escape" << false;
}

void TestConsoleDialogs::statusAsksOnceBeforeItsDiagnostics()
{
    QFETCH(QString, answer);
    QFETCH(bool, opens);
    Status dialog(nullptr);
    dialog.show();
    QPushButton* diagnostics = control<QPushButton>(dialog, "theDiagnostics");
    QVERIFY(diagnostics->isVisible());

    // Further questions and the diagnostics are answered too; a third question gets Yes, so that
    // a question that kept coming back would still let the click return.
    QObject answerer;
    QStringList seen;
    // A named std::function rather than a plain lambda, because it has to pass itself on for the
    // next modal window.
    std::function<void(QWidget*)> respond = [&](QWidget* modal) {
        if (QMessageBox* box = qobject_cast<QMessageBox*>(modal)) {
            seen << box->windowTitle() + ": " + box->text();
            // No must be the default, so that pressing Enter does not start the diagnostics.
            QVERIFY(box->defaultButton() == box->button(QMessageBox::No));
            // Armed again before the box is answered, since the answer may open another modal
            // window that would otherwise wait for input for ever.
            answerNextModal(&answerer, respond);
            if (seen.size() >= 3 || answer == "yes")
                box->button(QMessageBox::Yes)->click();
            else if (answer == "escape")
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(QMessageBox::No)->click();
            return;
        }
        // Anything but a message box is recorded by class name and closed, so the diagnostics
        // appear in the list as "Diagnostics".
        seen << modal->metaObject()->className();
        modal->close();
    };
    // Must come before the click, which does not return until the modal windows it opens have
    // closed.
    answerNextModal(&answerer, respond);
    diagnostics->click();
    const QString question = "VORN: No touch devices found; have you connected the devices you wish to test";
    // Comparing the whole list also proves that the question came only once: a repeat would add a
    // second entry.
    QCOMPARE(seen, (opens ? QStringList{question, "Diagnostics"} : QStringList{question}));
}

// The row that says there is no device goes at the first refresh that finds one, also when the
// row count happens to equal the device count.
void TestConsoleDialogs::statusMessageRowGoesWithTheFirstDevice()
{
    Status dialog(nullptr);
    dialog.show();
    QTreeWidget* table = control<QTreeWidget>(dialog, "treeWidget");
    QCOMPARE(table->topLevelItemCount(), 1);
    QCOMPARE(table->topLevelItem(0)->text(0), QString("No registered devices"));
    unsigned char handle = 0;
    QVERIFY(HXApiAddDevice(1, "Lobby kiosk", &handle));
    // Runs the refresh by hand, so the test need not wait for one.
    dialog.OnStatus();
    QCOMPARE(table->topLevelItemCount(), 1);
    // One message row before, one device row now: the count stays at 1, so a refresh that only
    // compared counts would leave the message standing. The handle in the first column shows that
    // the row was replaced.
    QCOMPARE(table->topLevelItem(0)->text(0), QString::number(handle));
    QVERIFY(!saveScreenshot(dialog, "status-first-device").isEmpty());
    QVERIFY(HXApiDeleteDevice(handle));
    // Removing the only device must bring the message back, again with the row count unchanged at
    // 1.
    dialog.OnStatus();
    QCOMPARE(table->topLevelItem(0)->text(0), QString("No registered devices"));
}

QTEST_MAIN(TestConsoleDialogs)
#include "tst_consoledialogs.moc"
