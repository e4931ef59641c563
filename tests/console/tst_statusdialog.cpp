// The Status dialog against the real daemon: its columns and states for connected, unconnected,
// disabled and serial devices, monitors split into segments, the columns that hide, the
// right-click menu that deletes a device no longer connected, the Diagnostics button, and the
// table while the driver is away.

#include "consolefixture.h"
#include "modalanswer.h"

#include "console/agentsettings.h"
#include "console/diagnostics.h"
#include "console/status.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

namespace {
const unsigned char kPanel = 7;
const unsigned char kOverlay = 8;
const unsigned char kAway = 9;   // never connected
const unsigned char kGone = 10;  // never connected, deleted by a test
const QString kPort = "/dev/tty.usbserial-A1";

QTreeWidget* table(Status& dialog)
{
    return dialog.findChild<QTreeWidget*>("treeWidget");
}

// The rows as "id | name | mon | st | port | screen name".
QStringList rows(Status& dialog)
{
    QStringList texts;
    for (int i = 0; i < table(dialog)->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int column = 0; column < 6; ++column)
            cells << table(dialog)->topLevelItem(i)->text(column);
        texts << cells.join(" | ");
    }
    return texts;
}

QTreeWidgetItem* rowOf(Status& dialog, unsigned char handle)
{
    for (int i = 0; i < table(dialog)->topLevelItemCount(); ++i) {
        if (table(dialog)->topLevelItem(i)->text(0) == QString::number(handle))
            return table(dialog)->topLevelItem(i);
    }
    return nullptr;
}

// The texts of the next popup menu that opens, which is then closed or its entry triggered.
void answerNextMenu(QObject* owner, QStringList* texts, bool trigger)
{
    QPointer<QTimer> poll = new QTimer(owner);
    QObject::connect(poll, &QTimer::timeout, owner, [poll, texts, trigger] {
        QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !poll)
            return;
        poll->stop();
        poll->deleteLater();
        for (QAction* action : menu->actions())
            *texts << action->text();
        if (trigger && !menu->actions().isEmpty()) {
            QAction* first = menu->actions().first();
            menu->close();
            first->trigger();
        } else {
            menu->close();
        }
    });
    poll->start(10);
}

// Opens the context menu as a right click does; the entries it showed (none: no menu).
QStringList rightClick(Status& dialog, bool trigger = false)
{
    QStringList texts;
    QObject owner;
    answerNextMenu(&owner, &texts, trigger);
    dialog.OnRightClick(QPoint());
    return texts;
}
}

class TestStatusDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void columnsAndStates_data();
    void columnsAndStates();
    void refreshesEverySecond();
    void opensWideEnoughForItsRows();
    void rightClickOffersDeleteForUnconnectedDevices();
    void deleteRemovesAnUnconnectedDevice();
    void diagnosticsOpensWithAConnectedDevice();
    void withoutTheDriver();

private:
    std::unique_ptr<ConsoleFixture> theFixture;
};

void TestStatusDialog::initTestCase()
{
    Q_INIT_RESOURCE(daemon);
    Diagnostics::analysisMs = 60000;
    theFixture.reset(new ConsoleFixture({kPanel, kOverlay}, ConsoleFixture::devicesOf(1, {kAway, kGone})));
    QVERIFY2(theFixture->start(), qPrintable(theFixture->error()));
    QVERIFY(ConsoleFixture::set(kPanel, "device_name", "Front panel"));
    QVERIFY(ConsoleFixture::set(kOverlay, "device_name", "Serial overlay"));
    QVERIFY(ConsoleFixture::set(kAway, "device_name", "Lobby kiosk"));
}

void TestStatusDialog::cleanup()
{
    for (const char* name : {"enabled", "monitor_segment_map", "monitor_segment_map.2", "monitorsetupname-2",
                             "monitorsetupname-0", "status.show_screen_name"})
        ConsoleFixture::remove(0, name);
    for (const unsigned char device : {kPanel, kOverlay}) {
        for (const char* name : {"enabled", "monitor_number", "monitor_segment", "port_type", "rs232.port"})
            ConsoleFixture::remove(device, name);
    }
}

void TestStatusDialog::columnsAndStates_data()
{
    // Settings as "<handle> <name> <value>", handle 0 global.
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("hidden"); // the hidden columns, e.g. "4,5"

    const QString away = "9 | Lobby kiosk | Unassigned | NOK |  | ";
    const QString gone = "10 | HID touch screen | Unassigned | NOK |  | ";
    QTest::newRow("connected and not")
        << QStringList() << QStringList{"7 | Front panel | Unassigned | OK  |  | ", "8 | Serial overlay | Unassigned | OK  |  | ",
                                        away, gone}
        << "4";
    QTest::newRow("a monitor split in two")
        << QStringList{"7 monitor_number 2", "7 monitor_segment 1", "0 monitor_segment_map.2 2x1"}
        << QStringList{"7 | Front panel | 2.1 | OK  |  | ", "8 | Serial overlay | Unassigned | OK  |  | ", away, gone} << "4";
    QTest::newRow("the global map when the monitor has none")
        << QStringList{"7 monitor_number 2", "7 monitor_segment 2", "0 monitor_segment_map 3x1"}
        << QStringList{"7 | Front panel | 2.2 | OK  |  | ", "8 | Serial overlay | Unassigned | OK  |  | ", away, gone} << "4";
    QTest::newRow("a map of one segment")
        << QStringList{"7 monitor_number 2", "7 monitor_segment 1", "0 monitor_segment_map.2 1x1", "0 monitor_segment_map 3x1"}
        << QStringList{"7 | Front panel | 2 | OK  |  | ", "8 | Serial overlay | Unassigned | OK  |  | ", away, gone} << "4";
    QTest::newRow("no map") << QStringList{"7 monitor_number 2", "7 monitor_segment 1"}
                            << QStringList{"7 | Front panel | 2 | OK  |  | ", "8 | Serial overlay | Unassigned | OK  |  | ",
                                           away, gone}
                            << "4";
    QTest::newRow("touch disabled for all")
        << QStringList{"0 enabled 0"}
        << QStringList{"7 | Front panel | Unassigned | DISABLED |  | ", "8 | Serial overlay | Unassigned | DISABLED |  | ",
                       "9 | Lobby kiosk | Unassigned | DISABLED |  | ", "10 | HID touch screen | Unassigned | DISABLED |  | "}
        << "4";
    QTest::newRow("touch disabled for one")
        << QStringList{"8 enabled 0"}
        << QStringList{"7 | Front panel | Unassigned | OK  |  | ", "8 | Serial overlay | Unassigned | DISABLED |  | ", away, gone}
        << "4";
    QTest::newRow("a serial device shows its port")
        << QStringList{"8 port_type serial", "8 rs232.port " + kPort}
        << QStringList{"7 | Front panel | Unassigned | OK  |  | ", "8 | Serial overlay | Unassigned | OK  | (" + kPort + ") | ",
                       away, gone}
        << "";
    QTest::newRow("screen names")
        << QStringList{"7 monitor_number 2", "0 monitorsetupname-2 DELL U2720Q", "0 monitorsetupname-0 Main"}
        << QStringList{"7 | Front panel | 2 | OK  |  | DELL U2720Q", "8 | Serial overlay | Unassigned | OK  |  | Main",
                       "9 | Lobby kiosk | Unassigned | NOK |  | Main", "10 | HID touch screen | Unassigned | NOK |  | Main"}
        << "4";
    QTest::newRow("screen names hidden") << QStringList{"0 status.show_screen_name 0"}
                                         << QStringList{"7 | Front panel | Unassigned | OK  |  | ",
                                                        "8 | Serial overlay | Unassigned | OK  |  | ", away, gone}
                                         << "4,5";
}

void TestStatusDialog::columnsAndStates()
{
    QFETCH(QStringList, settings);
    QFETCH(QStringList, expected);
    QFETCH(QString, hidden);
    for (const QString& setting : settings) {
        const QStringList parts = setting.split(' ');
        QVERIFY(ConsoleFixture::set(parts[0].toInt(), parts[1], parts.mid(2).join(' ')));
    }
    Status dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), QString("Status"));
    QStringList headers;
    for (int column = 0; column < 6; ++column)
        headers << table(dialog)->headerItem()->text(column);
    QCOMPARE(headers, (QStringList{"ID", "VORN Device Name", "Mon", "St", "Port", "Screen Name"}));
    QCOMPARE(rows(dialog), expected);
    QStringList hiddenColumns;
    for (int column = 0; column < 6; ++column) {
        if (table(dialog)->isColumnHidden(column))
            hiddenColumns << QString::number(column);
    }
    QCOMPARE(hiddenColumns.join(','), hidden);
}

void TestStatusDialog::refreshesEverySecond()
{
    Status dialog(nullptr);
    QTimer* refresh = dialog.findChild<QTimer*>("refresh");
    QVERIFY(refresh && refresh->isActive());
    QCOMPARE(refresh->interval(), 1000);
    QVERIFY(ConsoleFixture::set(kOverlay, "port_type", "serial"));
    QVERIFY(ConsoleFixture::set(kOverlay, "rs232.port", kPort));
    QSignalSpy ticks(refresh, &QTimer::timeout);
    QVERIFY(ticks.wait(5000));
    QCOMPARE(rowOf(dialog, kOverlay)->text(4), "(" + kPort + ")");
    QVERIFY(!table(dialog)->isColumnHidden(4));
    // When no serial device is left, the column hides again.
    QVERIFY(ConsoleFixture::remove(kOverlay, "port_type"));
    QVERIFY(ticks.wait(5000));
    QVERIFY(table(dialog)->isColumnHidden(4));
}

void TestStatusDialog::opensWideEnoughForItsRows()
{
    {
        Status dialog(nullptr);
        dialog.show();
        QCOMPARE(dialog.width(), 672);
    }
    QVERIFY(ConsoleFixture::set(kOverlay, "device_name", "Serial overlay of the north entrance kiosk"));
    Status dialog(nullptr);
    dialog.show();
    QTreeWidget* rows = table(dialog);
    int columns = 0;
    for (int column = 0; column < 6; ++column)
        columns += rows->isColumnHidden(column) ? 0 : rows->columnWidth(column);
    QVERIFY(dialog.width() > 672);
    QVERIFY2(columns <= rows->viewport()->width(), qPrintable(QString("%1 > %2").arg(columns).arg(rows->viewport()->width())));
    QVERIFY(ConsoleFixture::set(kOverlay, "device_name", "Serial overlay"));
}

void TestStatusDialog::rightClickOffersDeleteForUnconnectedDevices()
{
    Status dialog(nullptr);
    dialog.show();
    // No row selected yet: the menu opens, and its entry deletes nothing.
    QCOMPARE(rightClick(dialog, true), QStringList{"&Delete"});
    QCOMPARE(table(dialog)->topLevelItemCount(), 4);
    dialog.OnStatus();
    QCOMPARE(table(dialog)->topLevelItemCount(), 4);

    table(dialog)->setCurrentItem(rowOf(dialog, kPanel));
    QCOMPARE(rightClick(dialog), QStringList());
    QVERIFY(ConsoleFixture::set(kPanel, "enabled", "0"));
    dialog.OnStatus();
    QCOMPARE(rightClick(dialog), QStringList());

    table(dialog)->setCurrentItem(rowOf(dialog, kAway));
    QCOMPARE(rightClick(dialog), QStringList{"&Delete"});
}

void TestStatusDialog::deleteRemovesAnUnconnectedDevice()
{
    Status dialog(nullptr);
    dialog.show();
    table(dialog)->setCurrentItem(rowOf(dialog, kGone));
    // Nothing is asked.
    bool asked = false;
    QObject answerer;
    answerNextModal(&answerer, [&](QWidget* modal) {
        asked = true;
        modal->close();
    });
    QCOMPARE(rightClick(dialog, true), QStringList{"&Delete"});
    QVERIFY(!asked);
    dialog.OnStatus();
    QCOMPARE(table(dialog)->topLevelItemCount(), 3);
    QVERIFY(!rowOf(dialog, kGone));
    QVERIFY(!AgentSettings::devices().contains(kGone));
}

void TestStatusDialog::diagnosticsOpensWithAConnectedDevice()
{
    Status dialog(nullptr);
    dialog.show();
    QPushButton* diagnostics = dialog.findChild<QPushButton*>("theDiagnostics");
    QVERIFY(diagnostics->isVisible());
    QCOMPARE(diagnostics->text(), QString("Diagnostics..."));
    QString opened;
    answerNextModal(this, [&](QWidget* modal) {
        opened = modal->metaObject()->className();
        QCOMPARE(modal->parentWidget(), &dialog);
        modal->close();
    });
    diagnostics->click();
    QCOMPARE(opened, QString("Diagnostics"));
}

void TestStatusDialog::withoutTheDriver()
{
    Status dialog(nullptr);
    dialog.show();
    QVERIFY(theFixture->daemon().stop());
    QTRY_VERIFY_WITH_TIMEOUT(!HXApiIsDriverConnected(), 10000);
    dialog.OnStatus();
    QCOMPARE(rows(dialog), QStringList{"No driver connection |  |  |  |  | "});
    QVERIFY(!dialog.findChild<QPushButton*>("theDiagnostics")->isVisible());

    // The table comes back with the driver.
    QVERIFY(theFixture->daemon().start());
    QTRY_VERIFY_WITH_TIMEOUT(HXApiIsDriverConnected(), 20000);
    dialog.OnStatus();
    QCOMPARE(table(dialog)->topLevelItemCount(), 3);
    QVERIFY(dialog.findChild<QPushButton*>("theDiagnostics")->isVisible());
}

QTEST_MAIN(TestStatusDialog)
#include "tst_statusdialog.moc"
