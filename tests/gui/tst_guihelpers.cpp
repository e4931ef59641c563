// The client GUI's helpers without a running framework: stacked pages, read-only looks, timed
// edits, check boxes stored as text, the busy cursor and the lazily filled tree model.

#include "guitest.h"

#include "evk/client/evktreeitem.h"
#include "evk/client/evktreemodel.h"
#include "evk/client/evkwaitcursor.h"
#include "evk/client/evkwidgethelpers.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// Two columns, so that a view may ask for indexes of column 1; fetching is up to the test.
class NameModel : public EVKTreeModel
{
public:
    int columnCount(const QModelIndex& = QModelIndex()) const override { return 2; }

    QStringList names(const QModelIndex& parent = QModelIndex()) const
    {
        QStringList out;
        EVKTreeItem* item = getItem(parent);
        for (int row = 0; row < item->childCount(); ++row)
            out << item->child(row)->data(0, Qt::UserRole).toString();
        return out;
    }
};

Qt::CursorShape overrideShape()
{
    return QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape() : Qt::ArrowCursor;
}
}

class TestGuiHelpers : public QObject
{
    Q_OBJECT
private slots:
    void raisingTheStackPagesOfAWidget();
    void raisingByObjectName();
    void readOnlyAndWritableLooks();
    void timedControlsNumberedInTurn();
    void checkBoxesStoredAsText_data();
    void checkBoxesStoredAsText();
    void busyCursorsPoppedAndPushedAgain();
    void treeModelMergesFetchedNames_data();
    void treeModelMergesFetchedNames();
    void treeModelKeepsQtsModelRules();
    void treeModelEdges();
};

void TestGuiHelpers::raisingTheStackPagesOfAWidget()
{
    // An edit on page 2 of an inner stack that sits on page 3 of an outer one.
    QStackedWidget outer;
    QWidget* outerPages[3];
    for (QWidget*& page : outerPages)
        outer.addWidget(page = new QWidget);
    QStackedWidget* inner = new QStackedWidget(outerPages[2]);
    QWidget* innerPages[2];
    for (QWidget*& page : innerPages)
        inner->addWidget(page = new QWidget);
    QLineEdit* edit = new QLineEdit(innerPages[1]);

    QVERIFY(RaiseStackPageWith(edit));
    QCOMPARE(outer.currentIndex(), 2);
    QCOMPARE(inner->currentIndex(), 1);
    QVERIFY(IsWidgetOnActiveStackPage(edit));

    // From a page itself: that page is not made current, only the pages above it.
    inner->setCurrentIndex(0);
    outer.setCurrentIndex(0);
    QVERIFY(!IsWidgetOnActiveStackPage(edit));
    QVERIFY(RaiseStackPageWith(innerPages[1]));
    QCOMPARE(inner->currentIndex(), 0);
    QCOMPARE(outer.currentIndex(), 2);
    QVERIFY(!IsWidgetOnActiveStackPage(edit));

    QVERIFY(RaiseStackPageWith(nullptr));
}

void TestGuiHelpers::raisingByObjectName()
{
    QMainWindow window;
    QStackedWidget* stack = new QStackedWidget;
    window.setCentralWidget(stack);
    stack->addWidget(new QWidget);
    QWidget* second = new QWidget;
    stack->addWidget(second);
    QLabel* target = new QLabel(second);
    target->setObjectName("target");
    QLabel* elsewhere = new QLabel(stack->widget(0));

    QVERIFY(RaiseStackPageWith(elsewhere, "target"));
    QCOMPARE(stack->currentWidget(), second);
    QVERIFY(!RaiseStackPageWith(elsewhere, "no such widget"));
}

void TestGuiHelpers::readOnlyAndWritableLooks()
{
    // A widget does not own the style it is given: the style outlives the edit.
    guitest::PolishCounter counter;
    guitest::PolishCounter* style = &counter;
    QLineEdit edit;
    edit.setStyle(style);
    SetReadonly(&edit);
    QVERIFY(edit.isReadOnly());
    QCOMPARE(edit.styleSheet(), QString("background-color: rgb(230, 230, 230);"));
    const int before = style->polished;
    SetWriteable(&edit);
    QVERIFY(!edit.isReadOnly());
    QCOMPARE(edit.styleSheet(), QString("background-color: rgb(255, 255, 255);"));
    QVERIFY(style->polished > before); // re-polished for property-dependent rules

    QTextEdit text;
    SetReadonly(&text);
    QVERIFY(text.isReadOnly());
    QCOMPARE(RGBString(Qt::red), QString("rgb(255,0,0)"));
}

void TestGuiHelpers::timedControlsNumberedInTurn()
{
    QWidget receiver;
    QLineEdit line(&receiver);
    line.setObjectName("amount");
    QPlainTextEdit plain(&receiver);
    QDoubleSpinBox spin(&receiver);
    EVKSetLineEditTimed(&line, &receiver, SLOT(update()));
    EVKSetPlainTextEditTimed(&plain, &receiver, SLOT(update()));
    EVKSetSpinBoxTimed(&spin, &receiver, SLOT(update()));
    const std::vector<QWidget*> controls{&line, &plain, &spin};
    for (int i = 0; i < 3; ++i) {
        const QList<QTimer*> timers = controls[i]->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(timers.size(), 1);
        QCOMPARE(controls[i]->property("uniqueTimedId").toInt(), i + 1);
        QCOMPARE(timers.front()->property("uniqueTimedId").toInt(), i + 1);
        QCOMPARE(timers.front()->interval(), 500);
        QVERIFY(timers.front()->isSingleShot());
    }
    QCOMPARE(line.findChild<QTimer*>()->property("sender").toString(), QString("amount"));

    // Only the user's edits start a line edit's timer; every change starts the others'.
    line.setText("set by the program");
    QVERIFY(!line.findChild<QTimer*>()->isActive());
    QTest::keyClick(&line, Qt::Key_A);
    QVERIFY(line.findChild<QTimer*>()->isActive());
    spin.setValue(2.5);
    QVERIFY(spin.findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly)->isActive());
}

void TestGuiHelpers::checkBoxesStoredAsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("twoState");       // EVK2StateCheckboxSet: checked
    QTest::addColumn<QString>("threeStateGet"); // after EVK3StateCheckboxSet
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("zero") << "0" << false << "0";
    QTest::newRow("one") << "1" << true << "1";
    QTest::newRow("upper-case Y") << "Y" << true << "1";
    QTest::newRow("a word beginning with y") << "yes" << false << "1";
    QTest::newRow("any other word") << "maybe" << false << "1";
}

void TestGuiHelpers::checkBoxesStoredAsText()
{
    QFETCH(QString, text);
    QFETCH(bool, twoState);
    QFETCH(QString, threeStateGet);
    QCheckBox two;
    two.setChecked(!twoState);
    EVK2StateCheckboxSet(text, &two);
    QCOMPARE(two.isChecked(), twoState);
    QCheckBox three;
    EVK3StateCheckboxSet(text, &three);
    QCOMPARE(EVK3StateCheckboxGet(&three), threeStateGet);
    // The two-state look shows its unchecked state as indeterminate.
    QVERIFY(EVK2StateCheckboxStyle().contains("unchecked {image: url(:/images/indeterminate_13.png);}"));
    QVERIFY(EVK3StateCheckboxStyle().contains("unchecked {image: url(:/images/unchecked_13.png);}"));
}

void TestGuiHelpers::busyCursorsPoppedAndPushedAgain()
{
    {
        EVKWaitCursor first;
        EVKWaitCursor second;
        QCOMPARE(EVKWaitCursor::theStackCount, 2);
        QCOMPARE(overrideShape(), Qt::WaitCursor);
        QCOMPARE(EVKWaitCursor::Pop(), 2);
        QVERIFY(!QGuiApplication::overrideCursor());
        EVKWaitCursor::Push(2);
        QCOMPARE(EVKWaitCursor::theStackCount, 2);
        QCOMPARE(overrideShape(), Qt::WaitCursor);
        EVKWaitCursor::Push(0);
        QCOMPARE(EVKWaitCursor::theStackCount, 2);
    }
    QCOMPARE(EVKWaitCursor::theStackCount, 0);
    QVERIFY(!QGuiApplication::overrideCursor());

    EVKWaitCursor done;
    done.Done();
    QCOMPARE(EVKWaitCursor::theStackCount, 0);
    QVERIFY(!QGuiApplication::overrideCursor()); // the destructor pops nothing more
}

void TestGuiHelpers::treeModelMergesFetchedNames_data()
{
    QTest::addColumn<QStringList>("children");
    QTest::addColumn<QStringList>("fetched");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QStringList>("merged");
    QTest::addColumn<int>("keptWithSubtree"); // the row of the child that keeps its subtree, or -1
    QTest::newRow("a gone, one new before a kept one") << QStringList{"b", "c"} << QStringList{"a", "c"} << true
                                                       << QStringList{"a", "c"} << 1;
    QTest::newRow("a rename in case keeps the child") << QStringList{"a"} << QStringList{"A"} << true << QStringList{"A"}
                                                      << 0;
    QTest::newRow("into no children") << QStringList{} << QStringList{"x", "y", "z"} << true << QStringList{"x", "y", "z"}
                                      << -1;
    QTest::newRow("descending") << QStringList{"c", "a"} << QStringList{"d", "c", "b"} << false
                                << QStringList{"d", "c", "b"} << 1;
    QTest::newRow("everything gone") << QStringList{"a", "b"} << QStringList{} << true << QStringList{} << -1;
}

void TestGuiHelpers::treeModelMergesFetchedNames()
{
    QFETCH(QStringList, children);
    QFETCH(QStringList, fetched);
    QFETCH(bool, ascending);
    QFETCH(QStringList, merged);
    QFETCH(int, keptWithSubtree);
    NameModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.FetchedChildren(QModelIndex(), children, ascending);
    // Every child carries a grandchild, so that a kept child shows by its subtree.
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex child = model.index(row, 0);
        QVERIFY(model.insertRows(0, 1, child));
        model.getItem(child, 0)->setData(0, Qt::UserRole, QString("under ") + children[row]);
    }
    model.FetchedChildren(QModelIndex(), fetched, ascending);
    QCOMPARE(model.names(), merged);
    if (keptWithSubtree >= 0) {
        const QStringList grandchildren = model.names(model.index(keptWithSubtree, 0));
        QCOMPARE(grandchildren.size(), 1);
        QVERIFY(grandchildren.front().compare("under " + merged[keptWithSubtree], Qt::CaseInsensitive) == 0);
    }
}

void TestGuiHelpers::treeModelKeepsQtsModelRules()
{
    // Qt's model checker over a tree with children in column 0 and a second column.
    NameModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.FetchedChildren(QModelIndex(), {"a", "b", "c"}, true);
    model.FetchedChildren(model.index(1, 0), {"b1", "b2"}, true);
    QVERIFY(model.setData(model.index(0, 1), "detail", Qt::EditRole));
    QCOMPARE(model.rowCount(model.index(1, 1)), 0); // only column 0 has children
    QVERIFY(!model.index(0, 0, model.index(1, 1)).isValid());
    QCOMPARE(model.parent(model.index(1, 0, model.index(1, 0))), model.index(1, 0));
    model.FetchedChildren(QModelIndex(), {"b"}, true);
    QCOMPARE(model.names(model.index(0, 0)), (QStringList{"b1", "b2"}));
    model.ResetModel();
    QCOMPARE(model.rowCount(), 0);
}

void TestGuiHelpers::treeModelEdges()
{
    NameModel model;
    QCOMPARE(model.getItem(QModelIndex())->data(0, Qt::DisplayRole).toString(), QString("/"));
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(model.canFetchMore(QModelIndex()));
    QVERIFY(!model.data(QModelIndex(), Qt::DisplayRole).isValid());
    QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
    model.FetchedChildren(QModelIndex(), {"a"}, true);
    QVERIFY(!model.setData(model.index(0, 0), "shown", Qt::DisplayRole)); // the edit role only
    QVERIFY(!model.index(0, 2).isValid());
    QVERIFY(!model.index(-1, 0).isValid());

    EVKTreeItem root(nullptr);
    QCOMPARE(root.childNumber(), 0);
    QVERIFY(!root.insertChildren(1, 1, 1));
    QVERIFY(root.insertChildren(0, 2, 1));
    QVERIFY(!root.removeChildren(1, 2));
    QVERIFY(!root.setData(-1, 0, 1));
    QVERIFY(!root.child(2));
    QCOMPARE(root.child(1)->childNumber(), 1);
}

QTEST_MAIN(TestGuiHelpers)
#include "tst_guihelpers.moc"
