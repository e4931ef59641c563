// The kit's event-filter signallers, text-edit target, input blockers, styles and update pauser.

#include "appkit/kit/automaticscroller.h"
#include "appkit/kit/eventsignallers.h"
#include "appkit/kit/inputblockers.h"
#include "appkit/kit/kitstyles.h"
#include "appkit/kit/qtsinglelinehtmldelegate.h"
#include "appkit/kit/texteditarget.h"
#include "appkit/kit/updatepauser.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>
#include <QTextEdit>

using namespace vornkit;

// Records what the signallers invoke by name.
class Receiver : public QObject
{
    Q_OBJECT
public:
    QStringList calls;

public slots:
    void resized() { calls << QStringLiteral("resized"); }
    void focus(QWidget*, bool in) { calls << (in ? QStringLiteral("in") : QStringLiteral("out")); }
    void button(QWidget*, bool pressed, int button)
    {
        calls << QStringLiteral("%1 %2").arg(pressed ? "press" : "release").arg(button);
    }
    void visible(QWidget*, bool shown) { calls << (shown ? QStringLiteral("shown") : QStringLiteral("hidden")); }
    void selection() { calls << QStringLiteral("selection"); }
};

// Counts the events that reach it.
class EventCounter : public QWidget
{
public:
    using QWidget::QWidget;
    int wheels = 0;
    int tabs = 0;
    int backtabs = 0;

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        ++wheels;
        event->accept();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Tab)
            ++tabs;
        if (event->key() == Qt::Key_Backtab)
            ++backtabs;
        event->accept();
    }
};

class TestKitFilters : public QObject
{
    Q_OBJECT

private slots:
    void signallersServeTheirEventsOnly();
    void selectionSignallerEmitsOnChangesOfHavingASelection();
    void textEditTargetByKind();
    void automaticScrollSpeeds_data();
    void automaticScrollSpeeds();
    void blockersKeepWheelAndTabAway();
    void nestedPausers();
    void forcedRepaintPausers();
    void stylesChangeOneDetail();
    void htmlDelegateDoesNotWrap();
};

void TestKitFilters::signallersServeTheirEventsOnly()
{
    QWidget widget;
    Receiver receiver;
    int plain = 0;
    QList<QRect> rects;
    GeometryChangeSignaller geometry(&widget, &receiver, "resized", [&] { ++plain; }, [&](QRect r) { rects << r; });
    FocusSignaller focus(&widget);
    MouseButtonSignaller mouse(&widget, &receiver, "button");
    VisibilitySignaller visibility(&widget, &receiver, "visible");
    for (QObject* filter : QList<QObject*>{&geometry, &focus, &mouse, &visibility})
        widget.installEventFilter(filter);
    QSignalSpy focusSpy(&focus, &FocusSignaller::focusChanged);

    QMoveEvent move(QPoint(1, 1), QPoint(0, 0));
    QApplication::sendEvent(&widget, &move);
    widget.setGeometry(0, 0, 40, 30);
    QResizeEvent resize(QSize(40, 30), QSize(10, 10));
    QApplication::sendEvent(&widget, &resize);
    QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
    QApplication::sendEvent(&widget, &in);
    QApplication::sendEvent(&widget, &out);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QApplication::sendEvent(&widget, &twice);
    QApplication::sendEvent(&widget, &release);
    QShowEvent showEvent;
    QHideEvent hideEvent;
    QApplication::sendEvent(&widget, &showEvent);
    QApplication::sendEvent(&widget, &hideEvent);

    QCOMPARE(receiver.calls, QStringList({QStringLiteral("resized"), QStringLiteral("press 2"),
                                          QStringLiteral("release 2"), QStringLiteral("shown"),
                                          QStringLiteral("hidden")}));
    QCOMPARE(plain, 1);
    QCOMPARE(rects, QList<QRect>({QRect(0, 0, 40, 30)}));
    // Without receiver or callback the focus signaller still emits.
    QCOMPARE(focusSpy.size(), 2);
    QCOMPARE(focusSpy.at(0).at(1).toBool(), true);
    QCOMPARE(focusSpy.at(1).at(1).toBool(), false);

    // A watched object that is no widget: the receiver and the plain callback only.
    QObject object;
    receiver.calls.clear();
    rects.clear();
    object.installEventFilter(&geometry);
    QApplication::sendEvent(&object, &resize);
    QCOMPARE(receiver.calls, QStringList({QStringLiteral("resized")}));
    QCOMPARE(plain, 2);
    QVERIFY(rects.isEmpty());
}

void TestKitFilters::selectionSignallerEmitsOnChangesOfHavingASelection()
{
    QLineEdit edit(QStringLiteral("hello world"));
    Receiver receiver;
    TextEditTarget(&edit).connectSelectionChanged(&receiver, SLOT(selection()));
    edit.setSelection(0, 2);
    edit.setSelection(0, 5); // grows: no second report
    edit.deselect();
    QCOMPARE(receiver.calls.size(), 2);

    QPushButton button;
    TextEditTarget(&button).connectSelectionChanged(&receiver, SLOT(selection()));
    QVERIFY(button.findChildren<QObject*>().isEmpty());
}

void TestKitFilters::textEditTargetByKind()
{
    QApplication::clipboard()->setText(QStringLiteral("clip"));
    QLineEdit readOnly(QStringLiteral("abc"));
    readOnly.setReadOnly(true);
    QLineEdit editable(QStringLiteral("abc"));
    QSpinBox spin;
    QTextEdit text;
    text.setPlainText(QStringLiteral("abc"));
    QPushButton button;

    QVERIFY(!TextEditTarget(&readOnly).canPaste());
    QVERIFY(TextEditTarget(&editable).canPaste());
    QVERIFY(TextEditTarget(&spin).isTextEditingWidget());
    QVERIFY(TextEditTarget(&spin).lineEdit() != nullptr);
    QVERIFY(!TextEditTarget(&button).isTextEditingWidget());
    QVERIFY(!TextEditTarget(nullptr).isTextEditingWidget());
    QVERIFY(TextEditTarget(&button).textCursor().isNull());
    QVERIFY(!TextEditTarget(&button).canPaste());

    // Deleting without a selection removes nothing; with one, the selection only.
    TextEditTarget(&editable).deleteSelection();
    QCOMPARE(editable.text(), QStringLiteral("abc"));
    editable.setSelection(0, 1);
    QVERIFY(TextEditTarget(&editable).canCut());
    TextEditTarget(&editable).deleteSelection();
    QCOMPARE(editable.text(), QStringLiteral("bc"));

    QTextCursor cursor = text.textCursor();
    cursor.setPosition(0);
    cursor.setPosition(2, QTextCursor::KeepAnchor);
    text.setTextCursor(cursor);
    QVERIFY(TextEditTarget(&text).hasSelection());
    TextEditTarget(&text).deleteSelection();
    QCOMPARE(text.toPlainText(), QStringLiteral("c"));

    QApplication::clipboard()->clear();
    QVERIFY(!TextEditTarget(&editable).canPaste());
}

void TestKitFilters::automaticScrollSpeeds_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("speed");
    QTest::newRow("near the top") << 4 << -12;
    QTest::newRow("middle") << 100 << 0;
    QTest::newRow("near the bottom") << 195 << 11;
}

void TestKitFilters::automaticScrollSpeeds()
{
    QFETCH(int, y);
    QFETCH(int, speed);
    QListWidget view;
    view.setAutoScrollMargin(16);
    view.viewport()->resize(200, 200);
    view.viewport()->setFixedHeight(200);
    auto* scroller = new AutomaticScroller(&view);
    // Handed to the filter itself: Qt delivers a drag move only after a view accepted the drag.
    QMimeData data;
    QDragEnterEvent enter(QPoint(10, y), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QVERIFY(!scroller->eventFilter(view.viewport(), &enter));
    QDragMoveEvent moveEvent(QPoint(10, y), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QVERIFY(!scroller->eventFilter(view.viewport(), &moveEvent));
    QCOMPARE(view.viewport()->height(), 200);
    QCOMPARE(scroller->speed(), speed);
    QCOMPARE(scroller->isScrolling(), speed != 0);
    QDropEvent drop(QPointF(10, y), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QVERIFY(!scroller->eventFilter(view.viewport(), &drop));
    QVERIFY(!scroller->isScrolling());
}

void TestKitFilters::blockersKeepWheelAndTabAway()
{
    QWidget parent;
    auto* child = new EventCounter(&parent);
    ScrollWheelDisabler wheel;
    TabKeyDisabler tab;
    child->installEventFilter(&wheel);
    child->installEventFilter(&tab);
    QWheelEvent wheelEvent(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                           Qt::NoScrollPhase, false);
    QApplication::sendEvent(child, &wheelEvent);
    QKeyEvent tabKey(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(child, &tabKey);
    QKeyEvent backtab(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::sendEvent(child, &backtab);
    QCOMPARE(child->wheels, 0);
    QCOMPARE(child->tabs, 0);
    QCOMPARE(child->backtabs, 1);
}

void TestKitFilters::nestedPausers()
{
    QWidget widget;
    {
        UpdatePauser outer(&widget, false);
        {
            UpdatePauser inner(&widget, false);
            QVERIFY(!widget.updatesEnabled());
        }
        QVERIFY(!widget.updatesEnabled()); // the inner one found them disabled
    }
    QVERIFY(widget.updatesEnabled());

    widget.setUpdatesEnabled(false);
    { UpdatePauser plain(&widget, false); }
    QVERIFY(!widget.updatesEnabled());

    QTest::ignoreMessage(QtWarningMsg, "Null widget passed into UpdatePauser");
    UpdatePauser none(nullptr, true);
}

void TestKitFilters::forcedRepaintPausers()
{
    QWidget widget;
    {
        UpdatePauser outer(&widget, true);
        QVERIFY(widget.property(UpdatePauser::kPendingProperty).toBool());
        {
            UpdatePauser inner(&widget, true);
            UpdatePauser plain(&widget, false);
        }
        // Neither the inner nor the plain pauser ended the pause.
        QVERIFY(!widget.updatesEnabled());
    }
    QVERIFY(!widget.updatesEnabled());
    QTRY_VERIFY(widget.updatesEnabled());
    QVERIFY(!widget.property(UpdatePauser::kPendingProperty).toBool());

    // A widget gone before the repaint is due is not touched.
    QPointer<QWidget> gone = new QWidget;
    { UpdatePauser pauser(gone, true); }
    delete gone;
    QTest::qWait(3 * UpdatePauser::kRepaintDelayMs);
}

void TestKitFilters::stylesChangeOneDetail()
{
    QtAbsoluteSliderStyle style;
    QCOMPARE(style.styleHint(QStyle::SH_Slider_AbsoluteSetButtons), 7);
    QCOMPARE(style.styleHint(QStyle::SH_Slider_PageSetButtons),
             QApplication::style()->styleHint(QStyle::SH_Slider_PageSetButtons));

    QObject owner;
    auto* drop = new QtTableViewFullRowDropIndicatorStyle(nullptr, &owner);
    QCOMPARE(drop->parent(), &owner);
}

void TestKitFilters::htmlDelegateDoesNotWrap()
{
    QListWidget list;
    QtSingleLineHtmlDelegate delegate;
    list.addItem(QStringLiteral("<b>short</b>"));
    list.addItem(QStringLiteral("<b>short</b> and a good deal longer text that goes on"));
    QStyleOptionViewItem option;
    option.initFrom(&list);
    const QSize shortHint = delegate.sizeHint(option, list.model()->index(0, 0));
    const QSize longHint = delegate.sizeHint(option, list.model()->index(1, 0));
    QVERIFY(longHint.width() > 3 * shortHint.width());
    QCOMPARE(longHint.height(), shortHint.height());
}

QTEST_MAIN(TestKitFilters)
#include "tst_kitfilters.moc"
