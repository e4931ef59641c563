/*
 * Runs one floating tool palette: its buttons, subpalettes, dragging, placement and stored
 * settings. Button clicks go to the shared ApplicationManager or the driver link, and the
 * manager's signals bring colour, undo and on/off state back to the palette. The handle is dragged
 * by a timer that polls cursor and button, not by mouse move events. Methods ending in NoUpdate
 * change the window without writing its settings; their counterparts also store the value under
 * the palette's id. The form's original lengths, measured in the constructor, are the base of each
 * later layout.
 */
#include "annotate/qtpalettewindow.h"

#include "ui_qtpalettewindow.h"

#include "annotate/annotateprefs.h"
#include "annotate/applicationmanager.h"
#include "annotate/driverlink.h"
#include "annotate/qtpaintwidget.h"
#include "annotate/qtpressvisualizationwindow.h"
#include "annotate/screenshots.h"
#include "annotate/stylusarbitration.h"
#include "annotate/qtsubpalettewindow.h"
#include "annotate/windowhelpers.h"

#include "appkit/kit/updatepauser.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QStyleHints>
#include <QToolTip>

#include <cmath>

namespace vornannotate {

namespace {

const QString kPosition = QStringLiteral("annotate_window_position");
const QString kAlpha = QStringLiteral("annotate_window_alpha");
const QString kOrientation = QStringLiteral("annotate_window_orientation");
const QString kCollapsed = QStringLiteral("annotate_window_collapsed");
const QColor kEraserSwatch(242, 242, 242);
constexpr int kNewPaletteGap = 30;
// Bounds the search for a free spot in newPalettePosition.
constexpr int kMaxPlacementShifts = 101;

// One input shared by the palettes, created on first use with the default cursor and button
// readers.
QtPaletteWindow::DragInput& dragInput()
{
    static QtPaletteWindow::DragInput input = QtPaletteWindow::defaultDragInput();
    return input;
}

int doubleClickInterval()
{
    return QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

QRect screenGeometryAt(const QPoint& point)
{
    const std::optional<DisplayInfo> screen = screenContainingPoint(point);
    // No screen at the point gives a null rectangle.
    return screen ? screen->geometry : QRect();
}

QRect availableAreaAt(const QPoint& point)
{
    const std::optional<DisplayInfo> screen = screenContainingPoint(point);
    return screen ? screenAvailableGeometry(*screen) : QRect();
}

} // namespace

void QtPaletteWindow::setDragInput(const DragInput& input)
{
    // Takes effect for palettes already open, since they ask for the input at each poll.
    dragInput() = input;
}

QtPaletteWindow::DragInput QtPaletteWindow::defaultDragInput()
{
    return {[] { return QCursor::pos(); }, [] { return bool(QGuiApplication::mouseButtons() & Qt::LeftButton); }};
}

QtPaletteWindow::QtPaletteWindow(unsigned int id, QWidget* parent)
    : QMainWindow(parent)
    , theForm(new Ui::QtPaletteWindow)
    , theId(id)
{
    ApplicationManager* shell = ApplicationManager::get(); // also registers the images the form uses
    theForm->setupUi(this);
    setObjectName(QStringLiteral("QtPaletteWindow_%1").arg(id));
    setProperty(kInteractiveWindowProperty, true);
    platformSpecificPaletteWindowSetup(this);
    // Measured before any stored orientation or collapse is applied: the form is laid out
    // vertically, so height is length and width is thickness. Taken later, these would describe an
    // already changed palette.
    theFullLength = height();
    theThickness = width();
    theHandleLength = theForm->dragArea->height();
    theCollapseButtonLength = theForm->collapseButton->height();

    setColorButtonColor(shell->currentColor());
    connect(shell, &ApplicationManager::currentColorChanged, this, &QtPaletteWindow::setColorButtonColor);
    connect(shell, &ApplicationManager::touchesEnabledChanged, this, &QtPaletteWindow::updateOnButton);
    connect(shell, &ApplicationManager::mouseEnabledChanged, this, &QtPaletteWindow::updateOnButton);
    connect(shell, &ApplicationManager::canUndoChanged, theForm->undoButton, &QWidget::setEnabled);
    connect(shell, &ApplicationManager::canRedoChanged, theForm->redoButton, &QWidget::setEnabled);
    theForm->undoButton->setEnabled(shell->canUndo());
    theForm->redoButton->setEnabled(shell->canRedo());

    theDragTimer.setInterval(kDragIntervalMs);
    connect(&theDragTimer, &QTimer::timeout, this, &QtPaletteWindow::dragTimerCallback);
    // The handle's presses are handled in eventFilter.
    theForm->dragArea->installEventFilter(this);

    // Restoring uses the NoUpdate forms, so reading the settings does not write them back.
    moveNoUpdate(prefPaletteGetSetting(id, kPosition, PrefTypePoint).toPoint());
    const int alpha = prefPaletteGetSetting(id, kAlpha, PrefTypeInt).toInt();
    if (alpha != 255)
        setAlphaNoUpdate(alpha);
    const int orientation = prefPaletteGetSetting(id, kOrientation, PrefTypeInt).toInt();
    // Any stored number other than Qt::Horizontal counts as vertical.
    if (orientation != Qt::Vertical)
        setOrientationNoUpdate(orientation == Qt::Horizontal ? Qt::Horizontal : Qt::Vertical);
    if (prefPaletteGetSetting(id, kCollapsed, PrefTypeBool).toBool())
        setCollapsedNoUpdate(true);
    // Comes after orientation and collapse, when the size is final; a position stored for another
    // screen arrangement is pulled in without being overwritten.
    ensureWindowIsFullyOnScreen(false);
    updateOnButton();
    // Until the event loop has run, moveNoUpdate repeats each move once.
    QTimer::singleShot(1, this, [this] { theStarting = false; });
}

QtPaletteWindow::~QtPaletteWindow() = default;

// Gives null when no child has the name.
QWidget* QtPaletteWindow::form(const char* objectName) const
{
    return findChild<QWidget*>(QString::fromLatin1(objectName));
}

// The square root keeps low values visible: alpha 64 is about 0.25 of 255 and gives an opacity of
// about 0.5.
void QtPaletteWindow::applyOpacity()
{
    setWindowOpacity(std::sqrt(qBound(0.0, theAlpha / 255.0, 1.0)));
}

void QtPaletteWindow::setAlphaNoUpdate(int alpha)
{
    theAlpha = alpha;
    applyOpacity();
}

// An unchanged value is not written to the settings again.
void QtPaletteWindow::setAlpha(int alpha)
{
    if (alpha == theAlpha)
        return;
    setAlphaNoUpdate(alpha);
    prefPaletteSetSetting(theId, kAlpha, alpha, PrefTypeInt);
}

void QtPaletteWindow::moveNoUpdate(const QPoint& p)
{
    QMainWindow::move(p);
    // The window system may place a window that is still being set up: put it there once more.
    if (theStarting)
        QTimer::singleShot(0, this, [this, p] { QMainWindow::move(p); });
}

// Hides the non-virtual QWidget::move, so a call through a QWidget pointer moves the window
// without storing the position.
void QtPaletteWindow::move(const QPoint& p)
{
    moveNoUpdate(p);
    prefPaletteSetSetting(theId, kPosition, p, PrefTypePoint);
}

// The layout may still shift the window onto the screen, and that shift is not stored either.
void QtPaletteWindow::setOrientationNoUpdate(Qt::Orientation orientation)
{
    if (orientation == theOrientation)
        return;
    theOrientation = orientation;
    updatePaletteLayoutAndSize(false);
}

void QtPaletteWindow::setOrientation(Qt::Orientation newOrientation)
{
    if (newOrientation == theOrientation)
        return;
    theOrientation = newOrientation;
    // Passing true also stores the position if the new shape has to be moved to fit.
    updatePaletteLayoutAndSize(true);
    prefPaletteSetSetting(theId, kOrientation, int(newOrientation), PrefTypeInt);
}

void QtPaletteWindow::setCollapsedNoUpdate(bool value)
{
    if (value == theCollapsed)
        return;
    theCollapsed = value;
    updatePaletteLayoutAndSize(false);
}

// Stores the state, unlike setCollapsedNoUpdate, and leaves early when nothing changes.
void QtPaletteWindow::setCollapsed(bool val)
{
    if (val == theCollapsed)
        return;
    theCollapsed = val;
    updatePaletteLayoutAndSize(true);
    prefPaletteSetSetting(theId, kCollapsed, val, PrefTypeBool);
}

// These disappear on collapse and their lengths are subtracted from the palette; buttons not
// listed, such as undo, clear and on/off, stay. A button added here is covered by both steps.
QList<QWidget*> QtPaletteWindow::collapsibleButtons() const
{
    return {theForm->colorButton,  theForm->widthButton,  theForm->transparencyButton, theForm->addButton,
            theForm->removeButton, theForm->redoButton, theForm->screenshotButton};
}

// Applies the current orientation and collapse state to the whole form. It starts from the stored
// full lengths, not the present size, so repeated switching does not add up errors.
void QtPaletteWindow::updatePaletteLayoutAndSize(bool updateWindowPrefs)
{
    const QList<QWidget*> buttons = collapsibleButtons();
    // Button heights serve as their length along the palette in both orientations.
    int sum = 0;
    for (QWidget* button : buttons)
        sum += button->height();
    auto* buttonLayout = static_cast<QBoxLayout*>(theForm->buttonContainer->layout());
    auto* centralLayout = static_cast<QBoxLayout*>(theForm->centralWidget->layout());
    const int spacing = buttonLayout->spacing();
    const vornkit::UpdatePauser pauser(this, false);
    for (QWidget* button : buttons)
        button->setVisible(!theCollapsed);
    // With a full length of 600 and seven buttons of 40 at a spacing of 6, the collapsed length is
    // 600 - (280 + 42) = 278.
    const int length = theCollapsed ? theFullLength - (sum + spacing * buttons.size()) : theFullLength;
    QPushButton* handle = theForm->dragArea;
    QWidget* divider = theForm->dragAreaDivider;
    QPushButton* collapse = theForm->collapseButton;
    if (theOrientation == Qt::Horizontal) {
        centralLayout->setDirection(QBoxLayout::LeftToRight);
        buttonLayout->setDirection(QBoxLayout::LeftToRight);
        buttonLayout->setContentsMargins(12, 12, 0, 12);
        // One pixel too long, then right: the size really changes even if the final one equals the
        // present one.
        setFixedSize(length + 1, theThickness);
        setFixedSize(length, theThickness);
        // The handle is fixed along the palette and free to stretch across it; divider and
        // collapse button follow the same pattern.
        handle->setMinimumSize(theHandleLength, 0);
        handle->setMaximumSize(theHandleLength, QWIDGETSIZE_MAX);
        divider->setMinimumSize(1, 0);
        divider->setMaximumSize(1, QWIDGETSIZE_MAX);
        collapse->setStyleSheet(QStringLiteral("QPushButton { padding-right: 12px; }QPushButton:pressed { background-color: transparent; }"));
        collapse->setMinimumSize(theCollapseButtonLength, 0);
        collapse->setMaximumSize(theCollapseButtonLength, QWIDGETSIZE_MAX);
        collapse->setIcon(QIcon(theCollapsed ? QStringLiteral(":/icons/expand-h.png") : QStringLiteral(":/icons/collapse-h.png")));
    } else {
        centralLayout->setDirection(QBoxLayout::TopToBottom);
        buttonLayout->setDirection(QBoxLayout::TopToBottom);
        buttonLayout->setContentsMargins(12, 12, 12, 0);
        // The same two-step size as in the horizontal case, with the axes swapped.
        setFixedSize(theThickness, length + 1);
        setFixedSize(theThickness, length);
        handle->setMinimumSize(0, theHandleLength);
        handle->setMaximumSize(QWIDGETSIZE_MAX, theHandleLength);
        divider->setMinimumSize(0, 1);
        divider->setMaximumSize(QWIDGETSIZE_MAX, 1);
        collapse->setStyleSheet(QStringLiteral("QPushButton { padding-bottom: 12px; }QPushButton:pressed { background-color: transparent; }"));
        collapse->setMinimumSize(0, theCollapseButtonLength);
        collapse->setMaximumSize(QWIDGETSIZE_MAX, theCollapseButtonLength);
        collapse->setIcon(QIcon(theCollapsed ? QStringLiteral(":/icons/expand-v.png") : QStringLiteral(":/icons/collapse-v.png")));
    }
    // Comes last because it needs the new size: a tall palette near the right edge can stick out
    // once turned horizontal.
    ensureWindowIsFullyOnScreen(updateWindowPrefs);
}

// Does nothing when the window already fits, so the stored position stays untouched. Otherwise the
// flag decides whether the corrected position is stored.
void QtPaletteWindow::ensureWindowIsFullyOnScreen(bool updateWindowPrefs)
{
    const QRect current(pos(), size());
    const QRect constrained = constrainRectToScreenBoundaries(current, current.topLeft());
    if (constrained.topLeft() == current.topLeft())
        return;
    if (updateWindowPrefs)
        move(constrained.topLeft());
    else
        moveNoUpdate(constrained.topLeft());
}

bool QtPaletteWindow::hasOpenSubpalettes() const
{
    for (QWidget* subpalette : allSubpalettes()) {
        if (subpalette->isVisible())
            return true;
    }
    return false;
}

void QtPaletteWindow::closeSubpalettes()
{
    // Null matches no subpalette and no button, so all are hidden and unchecked.
    hideOtherSubpalettes(nullptr, nullptr);
}

// Subpalettes are created on first use, so the ones not opened yet are left out.
QList<QWidget*> QtPaletteWindow::allSubpalettes() const
{
    QList<QWidget*> existing;
    for (QWidget* subpalette : {static_cast<QWidget*>(theColorPalette.data()), static_cast<QWidget*>(theLineWidthPalette.data()),
                                static_cast<QWidget*>(theTransparencyPalette.data())}) {
        if (subpalette)
            existing << subpalette;
    }
    return existing;
}

// A second click on the button closes its subpalette again. prepare runs only before showing, to
// load the present selection.
void QtPaletteWindow::showSubpalette(QtSubpaletteWindow* subpalette, QAbstractButton* button,
                                     const std::function<void()>& prepare)
{
    if (subpalette->isVisible()) {
        subpalette->hide();
    } else {
        prepare();
        subpalette->move(subpalettePositionForButton(button, subpalette->size()));
        subpalette->show();
    }
    // Set from the real visibility, whatever the click itself did to the checked state.
    button->setChecked(subpalette->isVisible());
}

void QtPaletteWindow::on_colorButton_clicked()
{
    hideOtherSubpalettes(theColorPalette, theForm->colorButton);
    ApplicationManager* shell = ApplicationManager::get();
    // Built and connected once, then reused; connecting at each click would deliver a selection
    // several times.
    if (!theColorPalette) {
        theColorPalette = new QtColorPalette(this, nullptr);
        connect(theColorPalette, &QtColorPalette::colorSelected, shell, &ApplicationManager::setCurrentColor);
        connect(theColorPalette, &QtColorPalette::transparencySelected, shell, &ApplicationManager::setCurrentAlpha);
    }
    // The selection is read when the subpalette opens, so a colour chosen through another palette
    // is shown correctly.
    showSubpalette(theColorPalette, theForm->colorButton,
                   [this, shell] { theColorPalette->setSelectedColor(shell->currentColor(), shell->currentAlpha()); });
}

void QtPaletteWindow::on_widthButton_clicked()
{
    hideOtherSubpalettes(theLineWidthPalette, theForm->widthButton);
    ApplicationManager* shell = ApplicationManager::get();
    // The width goes to the shared manager and so applies to the paint widgets on the other
    // monitors too.
    if (!theLineWidthPalette) {
        theLineWidthPalette = new QtLineWidthPalette(this, nullptr);
        connect(theLineWidthPalette, &QtLineWidthPalette::lineWidthSelected, shell, &ApplicationManager::setCurrentLineWidth);
    }
    showSubpalette(theLineWidthPalette, theForm->widthButton,
                   [this, shell] { theLineWidthPalette->setSelectedLineWidth(shell->currentLineWidth()); });
}

void QtPaletteWindow::on_transparencyButton_clicked()
{
    hideOtherSubpalettes(theTransparencyPalette, theForm->transparencyButton);
    if (!theTransparencyPalette) {
        theTransparencyPalette = new QtTransparencyPalette(this, nullptr);
        // Goes to this palette's own setAlpha, so it changes the window's opacity and not the
        // alpha of the strokes.
        connect(theTransparencyPalette, &QtTransparencyPalette::transparencySelected, this, &QtPaletteWindow::setAlpha);
    }
    showSubpalette(theTransparencyPalette, theForm->transparencyButton,
                   [this] { theTransparencyPalette->setSelectedTransparency(theAlpha); });
}

// Either argument may be null, as on the first click, when the subpalette does not exist yet.
void QtPaletteWindow::hideOtherSubpalettes(QWidget* subpalette, QAbstractButton* button)
{
    for (QWidget* other : allSubpalettes()) {
        if (other != subpalette)
            other->hide();
    }
    for (QAbstractButton* other : theForm->paletteButtonGroup->buttons()) {
        if (other != button)
            other->setChecked(false);
    }
}

QPoint QtPaletteWindow::dragTargetPoint() const
{
    return dragInput().cursor();
}

bool QtPaletteWindow::dragInProgress() const
{
    return dragInput().leftButtonDown();
}

bool QtPaletteWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != theForm->dragArea)
        return QMainWindow::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        handleDragAreaPress();
        // Swallows the press, so the handle button never goes down or takes the mouse; the drag
        // timer watches for the release instead.
        return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        handleDragAreaDoubleClick();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Begins a drag or completes a double click. The own clock catches a quick second press that
// arrives as a plain press, while eventFilter passes on those Qt has recognised itself.
void QtPaletteWindow::handleDragAreaPress()
{
    if (theDoubleClickClock.isValid() && theDoubleClickClock.elapsed() <= doubleClickInterval()) {
        handleDragAreaDoubleClick();
        return;
    }
    theDoubleClickClock.restart();
    // A running drag keeps its starting points; replacing them would make the window jump.
    if (theDragTimer.isActive())
        return;
    closeSubpalettes();
    theDragMoved = false;
    // Dragging is computed from these starting points, so cursor and window position must be taken
    // together.
    theLastCursorPosition = theDragStartCursorPosition = dragTargetPoint();
    theDragStartWindowPosition = pos();
    thePressClock.restart();
    theDragTimer.start();
}

void QtPaletteWindow::handleDragAreaDoubleClick()
{
    // Keeps a third quick press from counting as another double click.
    theDoubleClickClock.invalidate();
    // A press that became a drag does not turn the palette.
    if (!theDragMoved)
        setOrientation(theOrientation == Qt::Horizontal ? Qt::Vertical : Qt::Horizontal);
}

// Each tick polls the button and cursor, then moves the window. The first tick without the button
// ends the drag, stores the final position once and restores the palette's own opacity.
void QtPaletteWindow::dragTimerCallback()
{
    if (!dragInProgress()) {
        theDragTimer.stop();
        prefPaletteSetSetting(theId, kPosition, pos(), PrefTypePoint);
        applyOpacity();
        return;
    }
    const QPoint cursor = dragTargetPoint();
    if (!theDragMoved) {
        // Holding the handle still for long enough shows its tooltip, as the swallowed press gives
        // no other feedback.
        if (thePressClock.elapsed() > kTooltipDelayMs && !QToolTip::isVisible())
            QToolTip::showText(cursor + QPoint(10, 10), theForm->dragArea->toolTip());
        // Once past the threshold the flag stays set for the rest of the drag, so returning to the
        // start still moves the window. A move of 3 across and 4 down counts as 7.
        theDragMoved = (cursor - theDragStartCursorPosition).manhattanLength() > kDragThreshold;
    }
    if (cursor == theLastCursorPosition || !theDragMoved)
        return;
    if (QToolTip::isVisible())
        QToolTip::hideText();
    // Fully opaque while being dragged; the end of the drag sets it back.
    setWindowOpacity(1);
    theLastCursorPosition = cursor;
    // Based on the start, not the last tick, so being held at a screen edge causes no drift. A
    // window at x = 100 with the cursor going from 500 to 560 aims at 160.
    const QPoint target = theDragStartWindowPosition + (cursor - theDragStartCursorPosition);
    moveNoUpdate(constrainRectToAllScreenBoundaries(QRect(target, size())).topLeft());
}

// Prefers the right and lower side and flips to the opposite one where space is short; a zero
// offset keeps that coordinate. With the screen ending at 1919 and a rectangle from 1700 to 1800,
// a width of 100 and dx = 30 need 130 but have 119, so x = 1700 - 30 - 100 = 1570.
QPoint QtPaletteWindow::offsetPositionStayingWithinScreenBounds(const QRect& rect, const QSize& size, int dx,
                                                                int dy) const
{
    const QRect screen = screenGeometryAt(rect.center());
    int x = rect.left();
    if (dx != 0)
        x = screen.right() - rect.right() >= size.width() + dx ? rect.right() + dx : rect.left() - dx - size.width();
    int y = rect.top();
    if (dy != 0)
        y = screen.bottom() - rect.bottom() >= size.height() + dy ? rect.bottom() + dy : rect.top() - dy - size.height();
    return QPoint(x, y);
}

// A vertical palette gets its new neighbour at the side, a horizontal one below or above, so the
// two stand parallel with a gap.
QPoint QtPaletteWindow::newPalettePosition() const
{
    const QRect r(pos(), size());
    const QRect screen = screenGeometryAt(r.center());
    QPoint candidate;
    if (theOrientation == Qt::Vertical) {
        const int x = screen.right() - r.right() < r.width() + kNewPaletteGap ? r.left() - kNewPaletteGap - r.width()
                                                                               : r.right() + kNewPaletteGap;
        candidate = QPoint(x, r.top());
    } else {
        const int y = screen.bottom() - r.bottom() < r.height() + kNewPaletteGap ? r.top() - kNewPaletteGap - r.height()
                                                                                  : r.bottom() + kNewPaletteGap;
        candidate = QPoint(r.left(), y);
    }
    const QList<QPoint> taken = ApplicationManager::get()->allPalettePositions();
    // Steps diagonally while another palette has exactly this position. The right edge of an empty
    // rectangle is one less than its left, so (400, 200) moves to (429, 229). After the last step
    // the candidate is returned even if taken.
    for (int shift = 0; shift < kMaxPlacementShifts && taken.contains(candidate); ++shift)
        candidate = offsetPositionStayingWithinScreenBounds(QRect(candidate, QSize(0, 0)), QSize(0, 0), kNewPaletteGap,
                                                            kNewPaletteGap);
    return candidate;
}

// Opens beside a vertical palette and below a horizontal one, level with the button, and changes
// side where the available area ends.
QPoint QtPaletteWindow::subpalettePositionForButton(QWidget* button, const QSize& size) const
{
    QWidget* container = theForm->buttonContainer;
    const QPoint inContainer = button->mapTo(container, QPoint(0, 0));
    if (theOrientation == Qt::Vertical) {
        const QPoint anchor = container->mapToGlobal(QPoint(container->width() - 1, inContainer.y()));
        const QRect area = availableAreaAt(anchor);
        if (anchor.x() + size.width() <= area.right())
            return anchor;
        // Steps over the palette to its other side: an anchor at 1900, a width of 200 and a
        // container 60 wide give 1640.
        return QPoint(anchor.x() - size.width() - container->width(), anchor.y());
    }
    const QPoint anchor = container->mapToGlobal(QPoint(inContainer.x(), container->height() - 1));
    const QRect area = availableAreaAt(anchor);
    // Slides left just far enough to fit, while the line below flips the subpalette above the
    // palette.
    const int x = anchor.x() + size.width() <= area.right() ? anchor.x() : area.right() - size.width();
    const int y = anchor.y() + size.height() <= area.bottom() ? anchor.y() : anchor.y() - size.height() - container->height();
    return QPoint(x, y);
}

void QtPaletteWindow::setColorButtonColor(QColor color)
{
    QtColorButton* button = theForm->colorButton;
    // The eraser colours have alpha 0 and would leave nothing to see, so a light swatch with a
    // symbol stands for them.
    if (color == kEraserColor || color == kBigEraserColor) {
        button->setIcon(QIcon(color == kEraserColor ? QStringLiteral(":/icons/eraser.png") : QStringLiteral(":/icons/bigEraser.png")));
        button->setIconSize(QSize(22, 22));
        button->setColor(kEraserSwatch);
    } else {
        // Removes an eraser symbol left from before; the button draws no icon when it is null.
        button->setIcon(QIcon());
        button->setIconSize(QSize(0, 0));
        button->setColor(color);
    }
}

void QtPaletteWindow::on_clearButton_clicked()
{
    closeSubpalettes();
    ApplicationManager* shell = ApplicationManager::get();
    // Must precede clearAll(): the paint widgets take their snapshot on this signal, which makes
    // the clearing undoable.
    emit shell->newDrawingOperationStarted();
    shell->clearAll();
}

// Each click moves one step round a cycle: annotating without the mouse, annotating with it, off,
// and back to the first. Both states are read before either is changed, as the choice depends on
// the pair.
void QtPaletteWindow::on_onButton_clicked()
{
    closeSubpalettes();
    QtPressVisualizationWindow::closePressVisualizationWindow();
    const bool annotating = vornGetTouchesEnabled();
    const bool mouse = vornGetMouseEnabled();
    if (annotating && mouse) {
        vornSetAnnotateActive(false);
        vornSetMouseEnabled(false);
    } else if (annotating) {
        vornSetAnnotateActive(true);
        vornSetMouseEnabled(true);
    } else {
        vornSetAnnotateActive(true);
        vornSetMouseEnabled(false);
    }
    updateOnButton();
}

// Shows a cross when off, a check when annotating alone and the click icon when the mouse is
// enabled as well.
void QtPaletteWindow::updateOnButton()
{
    const bool annotating = vornGetTouchesEnabled();
    theForm->onButton->setChecked(annotating);
    QString icon = QStringLiteral(":/icons/cross.png");
    if (annotating)
        icon = vornGetMouseEnabled() ? QStringLiteral(":/icons/click.png") : QStringLiteral(":/icons/check.png");
    theForm->onButton->setIcon(QIcon(icon));
}

void QtPaletteWindow::on_undoButton_clicked()
{
    // Reaches the paint widget of each open paint window. New operations are announced to all of
    // them too, so their histories advance together.
    emit ApplicationManager::get()->undo();
}

void QtPaletteWindow::on_redoButton_clicked()
{
    emit ApplicationManager::get()->redo();
}

void QtPaletteWindow::on_screenshotButton_clicked()
{
    QWidget* button = theForm->screenshotButton;
    // The right side of the button on a vertical palette, the lower side on a horizontal one,
    // turned into a global point.
    const QPoint corner = theOrientation == Qt::Vertical ? button->rect().topRight() : button->rect().bottomLeft();
    saveScreenshots(button->mapToGlobal(corner));
}

void QtPaletteWindow::on_addButton_clicked()
{
    closeSubpalettes();
    // The new palette takes over this one's orientation and opacity but not its collapsed state.
    ApplicationManager::get()->openNewPaletteWindow(newPalettePosition(), theOrientation, theAlpha);
}

void QtPaletteWindow::on_removeButton_clicked()
{
    // Set before close(), because closed() is emitted during that call and its receivers may look
    // at the flag.
    theClosedViaCloseButton = true;
    close();
}

void QtPaletteWindow::on_collapseButton_clicked()
{
    // The buttons the subpalettes belong to may be about to disappear.
    closeSubpalettes();
    setCollapsed(!theCollapsed);
}

void QtPaletteWindow::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    // Emitted after the base class has handled the event.
    emit closed();
}

} // namespace vornannotate
