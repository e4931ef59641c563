// The kit's undo-aware, self-sizing, elided and adjusted controls, its overlays, the open-file
// dialog and the application chooser.

#include "screenshot.h"

#include "appkit/kit/adjustedwidgets.h"
#include "appkit/kit/applicationchooser.h"
#include "appkit/kit/customundo.h"
#include "appkit/kit/dialogrunner.h"
#include "appkit/kit/openfiledialog.h"
#include "appkit/kit/qtbusyindicatorwindow.h"
#include "appkit/kit/qthighlighterwindow.h"
#include "appkit/kit/qtshorterlistwidget.h"
#include "appkit/kit/sizingwidgets.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace vornkit;

// QTest::addColumn and QFETCH carry values in a QVariant, which needs this registration before
// QMarginsF can be a column type.
Q_DECLARE_METATYPE(QMarginsF)

// Answers file dialogs with a fixed result and files.
class ScriptedDialogs : public DialogRunner
{
public:
    int result = QDialog::Accepted;
    QStringList files;
    // Starts as AnyFile so that a later ExistingFile can only have come from the dialog under
    // test.
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    QString filter;

    // Stands in for the modal loop: nothing is shown, the dialog's set-up is recorded for the test
    // to check, and the scripted result comes back at once. The cast is unchecked, so this runner
    // may only be installed while the dialogs being run are QFileDialogs.
    int exec(QDialog& dialog) override
    {
        // Hides the member of the same name: within this body `files` is the dialog, not the
        // scripted list.
        auto& files = static_cast<QFileDialog&>(dialog);
        mode = files.fileMode();
        filter = files.selectedNameFilter();
        return result;
    }
    // Here `files` is the member again; the dialog's own selection is ignored.
    QStringList selectedFiles(QFileDialog&) override { return files; }
};

// QTest runs the private slots one by one, and a slot ending in _data feeds its rows to the slot
// of the same name. The tests build their widgets as locals, so nothing carries over between them
// except the DialogRunner instance, which openFileDialog() swaps and puts back.
class TestKitWidgets : public QObject
{
    Q_OBJECT

private slots:
    void lineEditReportsEditSequences();
    void plainTextEditReportsUserEditsOnly();
    void spinBoxesReportAgainstTheValueAtFocusIn();
    void undoKeysReachTheWindowsAction();
    void sizeHints();
    void elidedControls();
    void elidedLabelReportsElision();
    void fixedMenuOpensOverTheLowerEdge();
    void adjustedMargins_data();
    void adjustedMargins();
    void adjustedPixmapIsReusedUntilResized();
    void highlighterCoversItsShapes_data();
    void highlighterCoversItsShapes();
    void highlighterHidesAndCloses();
    void busyIndicatorArcs();
    void openFileDialog();
    void applicationChooser();
    void screenshots();
};

// Checks that editUpdated carries the text at the start of the edit sequence and the text now, so
// a listener can fold a run of key presses into one undo step. Typing "ab" gives ("", "a") and
// then ("", "ab"): the first value stays put until Return ends the sequence.
void TestKitWidgets::lineEditReportsEditSequences()
{
    QtCustomUndoLineEdit edit;
    edit.show();
    edit.setFocus();
    QSignalSpy spy(&edit, &QtCustomUndoLineEdit::editUpdated);
    QTest::keyClicks(&edit, QStringLiteral("ab"));
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.at(0), QVariantList({QString(""), QStringLiteral("a")}));
    QCOMPARE(spy.at(1), QVariantList({QString(""), QStringLiteral("ab")}));
    QTest::keyClick(&edit, Qt::Key_Return);
    // Return made "ab" the new start, so this key is reported as ("ab", "abc"). With no shift
    // modifier QTest types a lower-case letter.
    QTest::keyClick(&edit, Qt::Key_C);
    QCOMPARE(spy.last(), QVariantList({QStringLiteral("ab"), QStringLiteral("abc")}));

    // Text set by code between sequences is not reported and is the next sequence's start.
    spy.clear();
    // Ends the sequence that the C key left open. The reset comes before setText(), yet "xy" is
    // the expected start, so the start must not be frozen at the text the reset finds.
    edit.resetUndoData();
    edit.setText(QStringLiteral("xy"));
    QVERIFY(spy.isEmpty());
    // setText() leaves the cursor at the end, hence "xyz" and not "zxy".
    QTest::keyClick(&edit, Qt::Key_Z);
    QCOMPARE(spy.last(), QVariantList({QStringLiteral("xy"), QStringLiteral("xyz")}));
}

// Two ways of setting text differ here: programaticallySetText() is silent, while the inherited
// setPlainText() is reported like an edit. The old value in that report is "code", so the silent
// setter must still move the text that later changes are measured from.
void TestKitWidgets::plainTextEditReportsUserEditsOnly()
{
    QtCustomUndoPlainTextEdit edit;
    // The document's own history has to be off, or it would compete with the undo steps built from
    // editUpdated.
    QVERIFY(!edit.document()->isUndoRedoEnabled());
    QSignalSpy spy(&edit, &QtCustomUndoPlainTextEdit::editUpdated);
    edit.programaticallySetText(QStringLiteral("code"));
    QVERIFY(spy.isEmpty());
    edit.setPlainText(QStringLiteral("inherited"));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.last(), QVariantList({QStringLiteral("code"), QStringLiteral("inherited")}));

    // A negative height leaves that dimension to the default, so the expected hint is 300 wide and
    // as high as that of an untouched editor.
    edit.setSizeHint(QSize(300, -1));
    QtCustomUndoPlainTextEdit plain;
    QCOMPARE(edit.sizeHint(), QSize(300, plain.sizeHint().height()));
    // The minimum may not exceed the requested width: a default minimum of 80 would stay 80, one
    // of 350 would drop to 300.
    QCOMPARE(edit.minimumSizeHint().width(), qMin(300, plain.minimumSizeHint().width()));
}

// The spin box reports changes against the value it held when it gained focus, so the test has to
// steer the focus between two widgets in an active window.
void TestKitWidgets::spinBoxesReportAgainstTheValueAtFocusIn()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new QtCustomUndoSpinBox(&window);
    auto* other = new QLineEdit(&window);
    layout->addWidget(box);
    layout->addWidget(other);
    window.show();
    // Keyboard focus is given only inside the active window; without this and the wait below,
    // hasFocus() would stay false.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QSignalSpy spy(box, &QtCustomUndoSpinBox::editUpdated);
    // Takes the focus away from the box, which Qt may have given it as the window's first control.
    other->setFocus();
    box->setValue(5);
    QVERIFY(spy.isEmpty()); // no focus: not reported
    box->setFocus();
    // Focus can arrive through the event loop, so this polls; values set before it arrives would
    // not be reported.
    QTRY_VERIFY(box->hasFocus());
    // Both changes are measured from 5, the value at focus in, and not from each other: (5, 6),
    // then (5, 7).
    box->setValue(6);
    box->setValue(7);
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.at(0), QVariantList({5, 6}));
    QCOMPARE(spy.at(1), QVariantList({5, 7}));
    // Makes the current value, 7, the new starting point without the focus leaving the box, so 8
    // is reported as (7, 8).
    box->resetUndoData();
    box->setValue(8);
    QCOMPARE(spy.last(), QVariantList({7, 8}));
}

// Qt's text editors normally claim the undo keys for their own history. These four must let them
// pass, so that the window's QAction is triggered whichever one has the focus.
void TestKitWidgets::undoKeysReachTheWindowsAction()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* line = new QtCustomUndoLineEdit(&window);
    auto* plain = new QtCustomUndoPlainTextEdit(&window);
    auto* spin = new QtCustomUndoSpinBox(&window);
    auto* real = new QtCustomUndoDoubleSpinBox(&window);
    QList<QWidget*> edits{line, plain, spin, real};
    for (QWidget* edit : edits)
        layout->addWidget(edit);
    QAction undo(&window);
    undo.setShortcut(QKeySequence::Undo);
    // A shortcut works only once its action belongs to a widget; being a child object of the
    // window is not enough.
    window.addAction(&undo);
    QSignalSpy spy(&undo, &QAction::triggered);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QKeySequence keys(QKeySequence::Undo);
    for (QWidget* edit : edits) {
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        const int before = spy.size();
        QTest::keySequence(edit, keys);
        // Exactly one more trigger is wanted: none would mean that the editor kept the keys for
        // itself.
        QCOMPARE(spy.size(), before + 1);
    }
}

// Checks size hints that follow the content: margins are added, a maximum caps the result, and
// placeholder text counts while the field is empty.
void TestKitWidgets::sizeHints()
{
    QtAutosizingLineEdit empty;
    empty.setSizeHintMargins(QMargins(3, 1, 4, 2));
    // With no text the width falls back on the minimum height, plus the left and right margins, 3
    // + 4 = 7. The height below gains the top and bottom ones, 1 + 2 = 3.
    QCOMPARE(empty.sizeHint().width(), empty.minimumSizeHint().height() + 7);
    QCOMPARE(empty.sizeHint().height(), QLineEdit().sizeHint().height() + 3);
    QtAutosizingLineEdit wide(QString(200, QLatin1Char('m')));
    // Two hundred letters are far wider than 120, so the width is cut to the cap; the cap of 500
    // is too high to affect the height.
    wide.setMaximumSizeHint(QSize(120, 500));
    QCOMPARE(wide.sizeHint().width(), 120);
    QtAutosizingLineEdit placeholder;
    placeholder.setPlaceholderText(QStringLiteral("a placeholder of some length"));
    QVERIFY(placeholder.sizeHint().width() >=
            placeholder.fontMetrics().horizontalAdvance(placeholder.placeholderText()));

    QtShorterListWidget list;
    // An empty list asks for no height at all.
    QCOMPARE(list.sizeHint().height(), 0);
    list.addItem(QStringLiteral("one"));
    list.addItem(QStringLiteral("two"));
    // The rows' total height is capped at 20: rows of 9 would give 18, rows of 17 would give 20
    // and not 34.
    QCOMPARE(list.sizeHint().height(), qMin(20, 2 * list.sizeHintForRow(0)));
}

// The two buttons elide at different moments. The tool button replaces its text() as soon as the
// text or size changes, while the push button is painted with grab() before each reading of
// shownText().
void TestKitWidgets::elidedControls()
{
    const QString full = QStringLiteral("A tool button text that is far too long to show whole");
    QtElidedToolButton tool;
    tool.resize(100, 24);
    tool.show();
    // A hidden widget gets its resize event only when shown, so the button has to be on screen for
    // the later resize to act at once.
    QVERIFY(QTest::qWaitForWindowExposed(&tool));
    tool.setFullText(full);
    // The text gets the width less 16 pixels of padding: 100 - 16 = 84.
    QCOMPARE(tool.text(), tool.fontMetrics().elidedText(full, Qt::ElideRight, 84));
    QVERIFY(tool.text() != full);
    // The whole text returns, which works only if it is kept apart from the elided text().
    tool.resize(1000, 24);
    QCOMPARE(tool.text(), full);
    // The hint is the padding alone, whatever the text, so a long text cannot force a layout to
    // grow.
    QCOMPARE(tool.sizeHint().width(), 16);

    QtElidedButton button;
    button.setText(QStringLiteral("&Fits"));
    button.resize(200, 30);
    // Grabbing paints the button even though it is never shown.
    button.grab();
    QCOMPARE(button.shownText(), QStringLiteral("&Fits"));
    button.setText(full);
    button.resize(80, 30);
    button.grab();
    // The ellipsis character marks the cut: at the end by default, at the start once the mode is
    // ElideLeft.
    QVERIFY(button.shownText().endsWith(QChar(0x2026)));
    button.setElideMode(Qt::ElideLeft);
    button.grab();
    QVERIFY(button.shownText().startsWith(QChar(0x2026)));
}

// Checks that elisionChanged tells of a change of state and not of each paint: a label that fits
// stays silent, and two paints of an elided one give a single signal.
void TestKitWidgets::elidedLabelReportsElision()
{
    const QString text = QStringLiteral("several words that take two or three lines in a narrow label");
    QtElidedLabel label(text);
    QSignalSpy spy(&label, &QtElidedLabel::elisionChanged);
    const int spacing = label.fontMetrics().lineSpacing();
    // Wide enough for the whole text on one line, with ten pixels to spare and room for four
    // lines.
    label.resize(label.fontMetrics().horizontalAdvance(text) + 10, 4 * spacing);
    label.grab();
    QVERIFY(spy.isEmpty());
    QVERIFY(!label.isElided());
    label.resize(label.width() / 3, spacing); // one line: elided at once
    label.grab();
    // A second paint in the same state must add no signal.
    label.grab();
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QVERIFY(label.property("isElided").toBool());
}

// A press on the button opens the menu, and the results are read straight after mousePress(), so
// the menu has to open and close within that call. That is why the probe is connected first and
// closes the menu itself.
void TestKitWidgets::fixedMenuOpensOverTheLowerEdge()
{
    QtFixedMenuPushButton button;
    QMenu menu;
    menu.addAction(QStringLiteral("Item"));
    button.setMenu(&menu);
    // A window frame could shift the button away from the position set below, on which the
    // expected menu position rests.
    button.setWindowFlags(Qt::FramelessWindowHint);
    button.setGeometry(100, 200, 80, 24);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QPoint opened;
    bool wasDown = false;
    connect(&menu, &QMenu::aboutToShow, &menu, [&] {
        // aboutToShow comes before the menu is placed. A zero timer delays the reading until the
        // menu's event loop runs, when the position is final.
        QTimer::singleShot(0, &menu, [&] {
            opened = menu.pos();
            wasDown = button.isDown();
            menu.close();
        });
    });
    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(button.mapToGlobal(QPoint(0, 0)), QPoint(100, 200));
    // Seven pixels right of the button's left edge, 100 + 7, and eight above its lower edge, 200 +
    // 24 - 8 = 216, so the menu overlaps the button.
    QCOMPARE(opened, QPoint(107, 216));
    QVERIFY(wasDown);
    // The button must come up again once the menu is gone, although no mouse release was sent.
    QVERIFY(!button.isDown());
}

void TestKitWidgets::adjustedMargins_data()
{
    QTest::addColumn<int>("ratio");
    QTest::addColumn<QMarginsF>("combo");
    QTest::addColumn<QMarginsF>("push");
    QTest::addColumn<QMarginsF>("spin");
    // QMarginsF takes left, top, right and bottom. Top and bottom are zero in these rows, so the
    // controls are adjusted sideways only.
    QTest::newRow("ratio 1") << 1 << QMarginsF(-1, 0, 0, 0) << QMarginsF(0, 0, 0, 0) << QMarginsF(1, 0, 1, 0);
    QTest::newRow("ratio 2") << 2 << QMarginsF(-0.5, 0, 0.5, 0) << QMarginsF(0.5, 0, 0.5, 0)
                             << QMarginsF(1.5, 0, 1.5, 0);
    QTest::newRow("ratio 3 takes the other margins") << 3 << QMarginsF(-1, 0, 0, 0) << QMarginsF(0, 0, 0, 0)
                                                     << QMarginsF(1, 0, 1, 0);
}

// Margins grow a rectangle outwards, so x becomes minus the left margin and the width gains left
// plus right. For the combo box at ratio 1, left is -1: x = 1 and the width is 100 - 1 = 99.
void TestKitWidgets::adjustedMargins()
{
    QFETCH(int, ratio);
    QFETCH(QMarginsF, combo);
    QFETCH(QMarginsF, push);
    QFETCH(QMarginsF, spin);
    QCOMPARE(QtAdjustedComboBox::margins(ratio), combo);
    QCOMPARE(QtAdjustedPushButton::margins(ratio), push);
    QCOMPARE(QtAdjustedCustomUndoSpinBox::margins(ratio), spin);
    QCOMPARE(QtAdjustedCustomUndoDoubleSpinBox::margins(ratio), spin);
    // The radio button's option is moved right by one and keeps its size, at each ratio tested.
    QCOMPARE(QtAdjustedRadioButton::adjustedOptionRect(QRect(0, 0, 50, 20), ratio), QRect(1, 0, 50, 20));
    const QSize size(100, 20);
    // Ratio 3 has the same margins as ratio 1, so its rectangles are not worked out again.
    if (ratio == 1) {
        QCOMPARE(adjustedDrawingRect(combo, size), QRectF(1, 0, 99, 20));   // right and narrower
        QCOMPARE(adjustedDrawingRect(spin, size), QRectF(-1, 0, 102, 20));  // wider on each side
    } else if (ratio == 2) {
        // Left -0.5 and right 0.5 cancel out in the width, which stays 100 while x moves to 0.5.
        QCOMPARE(adjustedDrawingRect(combo, size), QRectF(0.5, 0, 100, 20)); // shifted, full width
        QCOMPARE(adjustedDrawingRect(push, size), QRectF(-0.5, 0, 101, 20));
    }
}

// Painting goes through a pixmap that is kept between paints. Its address tells whether it was
// reused, and its size tells whether the margins were applied.
void TestKitWidgets::adjustedPixmapIsReusedUntilResized()
{
    QtAdjustedComboBox combo;
    combo.addItem(QStringLiteral("Item"));
    combo.resize(120, 26);
    combo.grab();
    const QPixmap* first = combo.cachedPixmap();
    QVERIFY(first);
    // The width of 120 plus the left margin of -1 from the ratio 1 row gives 119; the height has
    // no margin.
    QCOMPARE(first->size(), QSize(119, 26));
    combo.grab();
    QCOMPARE(combo.cachedPixmap(), first);
    combo.resize(150, 26);
    combo.grab();
    // Only the address of the earlier pixmap is compared; it may be gone by now and must not be
    // read through.
    QVERIFY(combo.cachedPixmap() != first);
    QCOMPARE(combo.cachedPixmap()->size(), QSize(149, 26));

    QtAdjustedPushButton push(QStringLiteral("Push"));
    push.resize(80, 30);
    const QImage image = push.grab().toImage();
    QCOMPARE(push.cachedPixmap()->size(), QSize(80, 30)); // zero margins, still through the pixmap
    QVERIFY(!image.isNull());
}

// The number picks a case in the test's switch, and the rectangle is the window geometry that must
// result. The arrow's box is its two points widened by 20 on each side. For the two rectangles,
// each grown by 5, the window runs from 5 to 795 and from 5 to 595, hence 790 by 590.
void TestKitWidgets::highlighterCoversItsShapes_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("circle at (500, 300)") << 0 << QRect(490, 290, 20, 20);
    QTest::newRow("rectangle grown by 5") << 1 << QRect(95, 95, 210, 60);
    QTest::newRow("arrow to the right") << 2 << QRect(-20, -20, 140, 40);
    QTest::newRow("two rectangles far apart") << 3 << QRect(5, 5, 790, 590);
}

void TestKitWidgets::highlighterCoversItsShapes()
{
    QFETCH(int, shape);
    QFETCH(QRect, geometry);
    QtHighlighterWindow window;
    // With nothing to draw the window stays hidden; the setters below are what bring it up.
    QVERIFY(window.isHidden());
    // Qt adds "transparent for input" to a window that is transparent for mouse events.
    QCOMPARE(int(window.windowFlags() & ~Qt::WindowTransparentForInput), 0x4024080b);
    QVERIFY(window.testAttribute(Qt::WA_TransparentForMouseEvents));
    switch (shape) {
    case 0:
        window.setCircle(QPoint(500, 300));
        break;
    case 1:
        window.setHighlightRect(QRect(100, 100, 200, 50), 0);
        break;
    case 2:
        window.setArrow(QPoint(0, 0), QPoint(100, 0));
        break;
    case 3:
        window.setHighlightRect(QRect(10, 10, 20, 20), 0);
        window.setHighlightRect(QRect(760, 560, 30, 30), 1);
        break;
    }
    QVERIFY(window.isVisible());
    QCOMPARE(window.geometry(), geometry);
    // Highlight rectangles are animated; a circle or an arrow alone is not.
    QCOMPARE(window.isAnimating(), shape == 1 || shape == 3);
    if (shape == 0) {
        const QImage image = window.grab().toImage();
        // The window starts at (490, 290), so its pixel (10, 10) is the circle's centre at (500,
        // 300).
        QVERIFY(qAlpha(image.pixel(10, 10)) == 0); // inside the ring
        QVERIFY(qAlpha(image.pixel(10, 2)) > 0);   // on the 16-pixel ellipse at (2, 2)
    }
}

// Checks the ways the window goes away: when no shape is left on a screen, and by itself when it
// was built with a text and a time.
void TestKitWidgets::highlighterHidesAndCloses()
{
    QtHighlighterWindow window(QRect(100, 100, 50, 50));
    QVERIFY(window.isVisible());
    // Replacing key 0 is enough to leave nothing visible, so the constructor must have stored its
    // rectangle under that key.
    window.setHighlightRect(QRect(-500, -500, 10, 10), 0); // off every screen
    QVERIFY(window.highlightRect(0).isNull());
    QVERIFY(window.isHidden());
    QVERIFY(window.isAnimating()); // the key is still held
    // Clearing what was never set must neither fail nor bring the hidden window back.
    window.clearText();            // nothing to clear
    window.clearCircle();
    QVERIFY(window.isHidden());

    QtHighlighterWindow timed(QStringLiteral("Look here"), QPoint(200, 200), 50, Qt::white, 24);
    QSignalSpy closed(&timed, &QtHighlighterWindow::closed);
    QVERIFY(timed.isVisible());
    QVERIFY(timed.geometry().contains(QPoint(205, 200)));
    // Nothing here closes the window; wait() runs the event loop until it closes itself, for five
    // seconds at most.
    QVERIFY(closed.wait(5000));
    QVERIFY(timed.isHidden());
}

void TestKitWidgets::busyIndicatorArcs()
{
    QtBusyIndicatorWindow busy;
    QCOMPARE(busy.size(), QSize(22, 22));
    QSignalSpy changed(&busy, &QtBusyIndicatorWindow::animationStepChanged);
    QSignalSpy changedTo(&busy, &QtBusyIndicatorWindow::animationStepChangedToValue);
    // A step set directly turns the arcs but must emit neither signal, as the two empty spies
    // confirm.
    busy.setAnimationStep(90);
    const QImage image = busy.grab().toImage();
    QVERIFY(changed.isEmpty());
    QVERIFY(changedTo.isEmpty());
    // From −90° and −270°: the bottom-right and top-left quarters are blue, the others grey.
    const auto isBlue = [&](int x, int y) {
        // Loose limits leave room for smoothed edges; the low red value is what separates blue
        // from grey.
        const QColor c = image.pixelColor(x, y);
        return c.alpha() > 200 && c.blue() > 200 && c.red() < 150;
    };
    const auto isGrey = [&](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return c.alpha() > 200 && qAbs(c.red() - c.blue()) < 20 && c.red() > 120;
    };
    QVERIFY(isBlue(17, 17));
    QVERIFY(isBlue(5, 5));
    QVERIFY(isGrey(17, 5));
    QVERIFY(isGrey(5, 17));
    // The centre stays transparent: the arcs form a ring and not a disc.
    QCOMPARE(qAlpha(image.pixel(11, 11)), 0);

    busy.showCentredAt(QPoint(100, 100));
    // Half of 22 is 11, so the corner lies at 100 - 11 = 89 both ways.
    QCOMPARE(busy.geometry(), QRect(89, 89, 22, 22));
}

// Runs the open-file helper against the scripted runner and checks how it sets the dialog up and
// what it returns for accepted, cancelled and empty answers.
void TestKitWidgets::openFileDialog()
{
    ScriptedDialogs dialogs;
    DialogRunner::setInstance(&dialogs);
    QString filter = QStringLiteral("Text (*.txt)");
    dialogs.files = QStringList({QStringLiteral("/tmp/a.txt"), QStringLiteral("/tmp/b.txt")});
    // Two files are scripted and the first is returned. The filter passed by pointer is the one
    // the dialog must start with.
    QCOMPARE(runOpenFileDialog(nullptr, QStringLiteral("Pick"), QStringLiteral("/tmp"),
                               QStringLiteral("Images (*.png);;Text (*.txt)"), &filter, QFileDialog::DontUseNativeDialog),
             QStringLiteral("/tmp/a.txt"));
    QCOMPARE(dialogs.mode, QFileDialog::ExistingFile);
    QCOMPARE(dialogs.filter, QStringLiteral("Text (*.txt)"));
    dialogs.result = QDialog::Rejected;
    // The file list is still filled here, so the null string must come from the rejection. A null
    // filter pointer is accepted as well.
    QVERIFY(runOpenFileDialog(nullptr, QString(), QString(), QString(), nullptr, {}).isNull());
    dialogs.result = QDialog::Accepted;
    dialogs.files.clear();
    // Accepted without a file also gives a null string, so the helper may not take the first entry
    // unchecked.
    QVERIFY(runOpenFileDialog(nullptr, QString(), QString(), QString(), nullptr, {}).isNull());
    // The scripted runner is a local, so it has to be taken out before this scope ends. Null must
    // leave instance() usable, as applicationChooser() calls it later.
    DialogRunner::setInstance(nullptr);
}

namespace {
// The tests address these rows by position, so their order matters. The icons cover a plain name,
// a path to no file and an empty string.
QList<DesktopEntry> someApplications()
{
    QList<DesktopEntry> entries;
    const QList<QStringList> rows{{"org.gnome.gedit", "Text Editor", "accessories-text-editor"},
                                  {"firefox-esr", "Firefox ESR", "firefox-esr"},
                                  {"gimp", "GNU Image Manipulation Program", "/nonexistent/gimp.png"},
                                  {"org.inkscape.Inkscape", "Inkscape", ""}};
    for (const QStringList& row : rows) {
        DesktopEntry entry;
        entry.id = row.at(0);
        entry.name = row.at(1);
        entry.icon = row.at(2);
        entries.append(entry);
    }
    return entries;
}
}

// Checks the chooser without running it: the list's contents, when Add is enabled, and the order
// of the chosen ids.
void TestKitWidgets::applicationChooser()
{
    ApplicationChooser chooser(someApplications(), QStringLiteral("Select one or more applications"));
    auto* list = chooser.findChild<QListWidget*>(QStringLiteral("applicationList"));
    QVERIFY(list);
    QCOMPARE(list->count(), 4);
    QCOMPARE(list->item(1)->text(), QStringLiteral("Firefox ESR"));
    QPushButton* add = nullptr;
    for (QPushButton* button : chooser.findChildren<QPushButton*>())
        add = button->text() == QLatin1String("Add") ? button : add;
    QVERIFY(add);
    QVERIFY(!add->isEnabled()); // nothing chosen yet
    // Selected last row first, yet the ids are expected in list order. Both rows must stay
    // selected, so the list has to allow multiple selection.
    list->item(3)->setSelected(true);
    list->item(0)->setSelected(true);
    QVERIFY(add->isEnabled());
    QCOMPARE(chooser.selectedIds(), (QStringList{"org.gnome.gedit", "org.inkscape.Inkscape"}));
    QCOMPARE(DialogRunner::instance().selectedApplications(chooser), chooser.selectedIds());

    ApplicationChooser none({}, QStringLiteral("Select one or more applications"));
    QVERIFY(none.selectedIds().isEmpty());
}

// Renders the widgets to pictures for viewing. A non-empty result from saveScreenshot() is all
// that is checked; the pictures are not compared with anything.
void TestKitWidgets::screenshots()
{
    ApplicationChooser chooser(someApplications(), QStringLiteral("Select one or more applications"));
    chooser.findChild<QListWidget*>(QStringLiteral("applicationList"))->item(1)->setSelected(true);
    QVERIFY(!saveScreenshot(chooser, QStringLiteral("kit-applicationchooser")).isEmpty());

    QtHighlighterWindow highlighter;
    // One window holds all four kinds of shape at once, so the picture also shows how they share
    // its area.
    highlighter.setHighlightRect(QRect(100, 100, 200, 60), 0);
    highlighter.setCircle(QPoint(340, 130));
    highlighter.setArrow(QPoint(420, 220), QPoint(320, 170));
    highlighter.setText(QPoint(110, 240), QStringLiteral("Touch here"), QColor(255, 255, 255));
    QVERIFY(!saveScreenshot(highlighter, QStringLiteral("kit-highlighter")).isEmpty());

    QtBusyIndicatorWindow busy;
    busy.setAnimationStep(30);
    QVERIFY(!saveScreenshot(busy, QStringLiteral("kit-busyindicator")).isEmpty());

    QWidget adjusted;
    auto* layout = new QVBoxLayout(&adjusted);
    auto* combo = new QtAdjustedComboBox(&adjusted);
    combo->addItem(QStringLiteral("Adjusted combo box"));
    layout->addWidget(combo);
    layout->addWidget(new QtAdjustedPushButton(QStringLiteral("Adjusted push button"), &adjusted));
    layout->addWidget(new QtAdjustedRadioButton(QStringLiteral("Adjusted radio button"), &adjusted));
    layout->addWidget(new QtAdjustedCustomUndoLineEdit(&adjusted));
    layout->addWidget(new QtAdjustedCustomUndoSpinBox(&adjusted));
    layout->addWidget(new QtAdjustedCustomUndoDoubleSpinBox(&adjusted));
    // The width is fixed, and the height is what the layout asks for its six controls.
    adjusted.resize(260, adjusted.sizeHint().height());
    QVERIFY(!saveScreenshot(adjusted, QStringLiteral("kit-adjustedwidgets")).isEmpty());
}

QTEST_MAIN(TestKitWidgets)
#include "tst_kitwidgets.moc"
