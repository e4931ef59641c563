/*
 * Declares the window class behind one tool palette, together with the replaceable cursor and
 * button source that its dragging reads. Each palette holds its own alpha, orientation, collapsed
 * state and drag bookkeeping, read through small inline getters and changed through setters and
 * slots. The sub-palettes are separate windows that it refers to through guarded pointers. The
 * generated form and the sub-palette classes are only forward declared, so code that includes this
 * header does not pull in theirs.
 */
#pragma once

// The floating tool palette: a bar of buttons dragged by its handle. Each palette has an id that
// keys its saved position, transparency, orientation and collapsed state.

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class QAbstractButton;
class QMouseEvent;

namespace vornannotate {

namespace Ui {
class QtPaletteWindow;
}
class QtColorPalette;
class QtLineWidthPalette;
class QtSubpaletteWindow;
class QtTransparencyPalette;

class QtPaletteWindow : public QMainWindow
{
    Q_OBJECT
public:
    // Where the drag reads the cursor and the left button; tests put their own in place.
    struct DragInput
    {
        // Calling an empty std::function throws std::bad_function_call, so a replacement should
        // fill both members.
        std::function<QPoint()> cursor;
        std::function<bool()> leftButtonDown;
    };
    // Static, so the input source belongs to the class and is not tied to one palette.
    static void setDragInput(const DragInput& input);
    static DragInput defaultDragInput();

    // At this interval a repeating timer fires about 62 times a second (1000 / 16 = 62.5).
    static constexpr int kDragIntervalMs = 16;
    static constexpr int kDragThreshold = 5;
    static constexpr int kTooltipDelayMs = 800;

    explicit QtPaletteWindow(unsigned int id, QWidget* parent = nullptr);
    // Has to be defined where Ui::QtPaletteWindow is complete, because theForm is a unique_ptr to
    // a type that is incomplete here.
    ~QtPaletteWindow() override;

    unsigned int id() const { return theId; }
    int alpha() const { return theAlpha; }
    Qt::Orientation orientation() const { return theOrientation; }
    bool collapsed() const { return theCollapsed; }
    bool closedViaCloseButton() const { return theClosedViaCloseButton; }

    // Hides QWidget::move, which is not virtual: a call through a QWidget pointer runs Qt's
    // version and bypasses this one.
    void move(const QPoint& p);
    // Declared again because the overload above hides both of the base class's move functions.
    void move(int x, int y) { move(QPoint(x, y)); }
    void setAlphaNoUpdate(int alpha);
    void setOrientationNoUpdate(Qt::Orientation orientation);
    void setCollapsedNoUpdate(bool value);
    void moveNoUpdate(const QPoint& p);

    bool hasOpenSubpalettes() const;
    void closeSubpalettes();
    QList<QWidget*> allSubpalettes() const;
    void hideOtherSubpalettes(QWidget* subpalette, QAbstractButton* button);
    // Hides the sub-palette when it shows; else prepares, places and shows it. The button is
    // checked while it shows.
    void showSubpalette(QtSubpaletteWindow* subpalette, QAbstractButton* button, const std::function<void()>& prepare);

    QPoint newPalettePosition() const;
    QPoint subpalettePositionForButton(QWidget* button, const QSize& size) const;
    QPoint offsetPositionStayingWithinScreenBounds(const QRect& rect, const QSize& size, int dx, int dy) const;

    QPoint dragTargetPoint() const;
    bool dragInProgress() const;
    void handleDragAreaPress();
    void handleDragAreaDoubleClick();
    QWidget* form(const char* objectName) const;

signals:
    void closed();

public slots:
    void setAlpha(int alpha);
    void setOrientation(Qt::Orientation newOrientation);
    void setCollapsed(bool val);
    void updatePaletteLayoutAndSize(bool updateWindowPrefs);
    // The on_object_signal names are the pattern that the generated setupUi connects by name, so a
    // button renamed in the form needs its slot renamed too, or the click no longer arrives.
    void on_colorButton_clicked();
    void dragTimerCallback();
    void on_widthButton_clicked();
    void on_transparencyButton_clicked();
    void on_removeButton_clicked();
    void setColorButtonColor(QColor color);
    void on_clearButton_clicked();
    void on_onButton_clicked();
    void on_addButton_clicked();
    void on_collapseButton_clicked();
    void on_undoButton_clicked();
    void on_redoButton_clicked();
    void on_screenshotButton_clicked();
    void updateOnButton();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ensureWindowIsFullyOnScreen(bool updateWindowPrefs);
    void applyOpacity();
    QList<QWidget*> collapsibleButtons() const;

    std::unique_ptr<Ui::QtPaletteWindow> theForm;
    // These become null by themselves when a sub-palette is deleted, so test them before use.
    QPointer<QtColorPalette> theColorPalette;
    QPointer<QtLineWidthPalette> theLineWidthPalette;
    QPointer<QtTransparencyPalette> theTransparencyPalette;
    QTimer theDragTimer;
    bool theDragMoved = false;
    QPoint theLastCursorPosition;
    QPoint theDragStartCursorPosition;
    QPoint theDragStartWindowPosition;
    QElapsedTimer thePressClock;
    int theAlpha = 255;
    // Const, so it can only be set in the constructor's initialiser list and the key for the saved
    // settings stays fixed.
    const unsigned int theId;
    bool theClosedViaCloseButton = false;
    bool theCollapsed = false;
    Qt::Orientation theOrientation = Qt::Vertical;
    int theFullLength = 0;
    int theThickness = 0;
    int theHandleLength = 0;
    int theCollapseButtonLength = 0;
    bool theStarting = true;
    QElapsedTimer theDoubleClickClock;
};

} // namespace vornannotate
