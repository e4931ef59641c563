/*
 * Implements the three pop-ups of the palette, for colour, line width and transparency, on a
 * common base that ties each to its palette window and widens the mouse area of its bottom slider.
 * User input leaves as signals: clicks and key steps at once, slider drags on release. Values come
 * in through the setSelected methods, which update the widgets without sending a selection back.
 * The colour and line width pop-ups also follow ApplicationManager's change signals, while the
 * transparency pop-up shows what its caller sets.
 */
#include "annotate/qtsubpalettewindow.h"

#include "ui_qtcolorpalette.h"
#include "ui_qtlinewidthpalette.h"
#include "ui_qttransparencypalette.h"

#include "annotate/applicationmanager.h"
#include "annotate/qtpaintwidget.h"
#include "annotate/qtpalettewindow.h"
#include "annotate/windowhelpers.h"

#include "appkit/kit/eventsignallers.h"
#include "appkit/kit/kitgeometry.h"
#include "appkit/kit/kitstyles.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace vornannotate {

namespace {

// The swatches and their colours.
const QList<QPair<const char*, QColor>>& swatches()
{
    // Each name must be the object name of a QPushButton in the form, since the constructor uses
    // the findChild result directly. The grey of the two erasers is only what their buttons show;
    // a click reports the eraser constants instead.
    static const QList<QPair<const char*, QColor>> colours{
        {"eraserButton", QColor(242, 242, 242)},  {"pushButton_10", QColor(0, 0, 0)},
        {"pushButton", QColor(255, 0, 0)},        {"pushButton_2", QColor(255, 150, 0)},
        {"pushButton_3", QColor(255, 255, 0)},    {"pushButton_4", QColor(0, 255, 0)},
        {"pushButton_5", QColor(102, 255, 255)},  {"pushButton_6", QColor(0, 0, 255)},
        {"pushButton_8", QColor(255, 111, 207)},  {"bigEraserButton", QColor(242, 242, 242)},
        {"pushButton_12", QColor(255, 255, 255)}, {"pushButton_14", QColor(101, 13, 13)},
        {"pushButton_9", QColor(148, 101, 0)},    {"pushButton_16", QColor(170, 170, 0)},
        {"pushButton_13", QColor(0, 128, 0)},     {"pushButton_15", QColor(0, 178, 178)},
        {"pushButton_7", QColor(170, 0, 255)},    {"pushButton_11", QColor(153, 153, 153)},
    };
    return colours;
}

const QString kSwatchStyle = QStringLiteral(
    "QPushButton { border: 2px solid black; background-color: palette(button); }\n"
    "QPushButton:pressed, QPushButton:checked { border: 8px solid; border-image: none; "
    "border-color: qlineargradient(spread:repeat, x1:0, y1:0, x2:0.1, y2:0.1, stop:0 black, stop:0.24 black, "
    "stop:0.25 white, stop:0.75 white, stop:0.76 black); }");

void giveAbsoluteStyle(QSlider* slider)
{
    // QWidget::setStyle does not take ownership, so the style is parented to the slider and is
    // deleted with it.
    auto* style = new vornkit::QtAbsoluteSliderStyle(slider->style());
    style->setParent(slider);
    slider->setStyle(style);
}

QString argb(const QColor& colour, int alpha)
{
    // HexArgb puts alpha first, the order style sheets expect: red with alpha 0 becomes #00FF0000.
    QColor withAlpha = colour;
    withAlpha.setAlpha(alpha);
    return withAlpha.name(QColor::HexArgb).toUpper();
}

} // namespace

QtSubpaletteWindow::QtSubpaletteWindow(QtPaletteWindow* palette, QWidget*)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus | Qt::CustomizeWindowHint)
    , thePalette(palette)
{
    setProperty(kInteractiveWindowProperty, true);
    platformSpecificSubpaletteWindowSetup(this);
    macosAddChildWindow(palette, this);
    // The widget is built with a null parent, so the palette does not delete it as a child. This
    // connection schedules the deletion when the palette is destroyed.
    if (palette)
        connect(palette, &QObject::destroyed, this, &QObject::deleteLater);
}

void QtSubpaletteWindow::setBottomSlider(QSlider* slider)
{
    theBottomSlider = slider;
}

void QtSubpaletteWindow::showEvent(QShowEvent* event)
{
    // macOS drops a child window from its parent when it is ordered out, so the link made in the
    // constructor is made again on each show.
    macosAddChildWindow(thePalette, this);
    QWidget::showEvent(event);
}

// Dragging the handle triggers SliderMove over and over, so those values wait for sliderReleased.
// Other actions, such as a page step from the keyboard, have no release to wait for and are
// reported at once.
bool QtSubpaletteWindow::reportsAtOnce(int action)
{
    return action != QAbstractSlider::SliderMove;
}

bool QtSubpaletteWindow::event(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (theBottomSlider
        && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseMove)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint bottomRight = theBottomSlider->mapTo(this, theBottomSlider->rect().bottomRight());
        // The bottom of rect() is the slider's last pixel row, so a point on that row is handled
        // normally. With that row at y = 99, an event at y = 104 is redirected.
        if (std::lround(mouse->localPos().y()) > bottomRight.y()) {
            const QPoint inSlider = theBottomSlider->mapFrom(this, mouse->localPos().toPoint());
            // x is kept so that the value follows the cursor, while y moves to mid height so the
            // event lands inside the slider: a slider 20 high gets y = 10.
            const QPointF target(inSlider.x(), theBottomSlider->height() / 2.0);
            // The event queue takes ownership and deletes the event after delivery, so it has to
            // be created with new.
            QCoreApplication::postEvent(theBottomSlider, new QMouseEvent(type, target, mouse->button(), mouse->buttons(),
                                                                         mouse->modifiers()));
            return false;
        }
    }
    return QWidget::event(event);
}

// Colour.

QtColorPalette::QtColorPalette(QtPaletteWindow* palette, QWidget* unused)
    : QtSubpaletteWindow(palette, unused)
    , theForm(new Ui::QtColorPalette)
{
    theForm->setupUi(this);
    setStyleSheet(kSwatchStyle);
    for (int column = 0; column < theForm->gridLayout->columnCount(); ++column)
        theForm->gridLayout->setColumnStretch(column, 1); // the eraser swatches as wide as the others
    for (const auto& swatch : swatches()) {
        auto* button = findChild<QPushButton*>(QString::fromLatin1(swatch.first));
        QPalette colours = button->palette();
        // The palette entry is where the swatch keeps its colour: setSelectedColor and the click
        // slot read it back from there.
        colours.setColor(QPalette::Button, swatch.second);
        button->setPalette(colours);
        button->setStyleSheet(button->styleSheet()
                              + QStringLiteral("\nQWidget { background-color: %1; }").arg(swatch.second.name()));
    }
    giveAbsoluteStyle(theForm->slider);
    ApplicationManager* shell = ApplicationManager::get();
    // Either signal refreshes both values, because setSelectedColor sets the swatch and the slider
    // together. Nothing is refreshed in the constructor itself, so the first selection has to come
    // from a caller or a change signal.
    const auto refresh = [this, shell] { setSelectedColor(shell->currentColor(), shell->currentAlpha()); };
    connect(shell, &ApplicationManager::currentColorChanged, this, refresh);
    connect(shell, &ApplicationManager::currentAlphaChanged, this, refresh);
    setBottomSlider(theForm->slider);
}

QtColorPalette::~QtColorPalette() = default;

QWidget* QtColorPalette::form(const char* objectName) const
{
    return findChild<QWidget*>(QString::fromLatin1(objectName));
}

// The erasers are matched by their constants before the swatches are searched. A colour that
// matches no swatch leaves the checked button as it was, but the slider and ramp still change.
// setChecked and setValue trigger neither the click slot nor the slider slots, so no selection is
// sent back.
void QtColorPalette::setSelectedColor(QColor colour, int alpha)
{
    if (colour == kEraserColor) {
        theForm->eraserButton->setChecked(true);
    } else if (colour == kBigEraserColor) {
        theForm->bigEraserButton->setChecked(true);
    } else {
        for (QAbstractButton* button : theForm->colorButtonGroup->buttons()) {
            if (button->palette().color(QPalette::Button) == colour)
                button->setChecked(true);
        }
    }
    theForm->slider->setValue(alpha);
    updateWidgets(colour);
}

void QtColorPalette::updateWidgets(const QColor& colour)
{
    // Erasers have no transparency to choose, so the slider is disabled and the ramp cleared. The
    // code after this branch must enable the slider again, or it would stay disabled once an
    // eraser had been picked.
    if (colour == kEraserColor || colour == kBigEraserColor) {
        theForm->slider->setEnabled(false);
        theForm->indicator->setStyleSheet(QStringLiteral("QWidget#indicator {\t background-color: transparent;\t border: 1px solid #ccc;}"));
        theForm->ramp->setStyleSheet(QStringLiteral("QWidget {    background-color: transparent;}"));
        return;
    }
    theForm->slider->setEnabled(true);
    theForm->indicator->setStyleSheet(QStringLiteral("QWidget#indicator {\t background-image: url(:/icons/checker.png)}"));
    // The ramp runs from the colour at alpha 0 to the same colour at alpha 255; for red that is
    // #00FF0000 to #FFFF0000.
    theForm->ramp->setStyleSheet(
        QStringLiteral("QWidget {    background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, stop:0 %1, "
                       "stop:0.98 %2);}")
            .arg(argb(colour, 0), argb(colour, 255)));
}

void QtColorPalette::on_colorButtonGroup_buttonClicked(QAbstractButton* button)
{
    // Both eraser buttons have the same grey in their palette, so they are told apart by pointer
    // and not by colour.
    QColor colour = button->palette().color(QPalette::Button);
    if (button == theForm->eraserButton)
        colour = kEraserColor;
    else if (button == theForm->bigEraserButton)
        colour = kBigEraserColor;
    updateWidgets(colour);
    emit colorSelected(colour);
}

void QtColorPalette::on_slider_actionTriggered(int action)
{
    // actionTriggered is emitted before the slider's value changes, so the new number is in
    // sliderPosition(). With value 100 and a page step of 10 up, sliderPosition() is 110 while
    // value() is still 100.
    if (reportsAtOnce(action))
        emit transparencySelected(theForm->slider->sliderPosition());
}

void QtColorPalette::on_slider_sliderReleased()
{
    emit transparencySelected(theForm->slider->value());
}

// Line width.

QtLineWidthPalette::QtLineWidthPalette(QtPaletteWindow* palette, QWidget* unused)
    : QtSubpaletteWindow(palette, unused)
    , theForm(new Ui::QtLineWidthPalette)
{
    theForm->setupUi(this);
    setFixedSize(size());
    giveAbsoluteStyle(theForm->slider);
    setLineIndicatorSizes();
    ensureLinesAreFlushWithLeftAndRightEdge();
    connect(ApplicationManager::get(), &ApplicationManager::currentLineWidthChanged, this,
            &QtLineWidthPalette::setSelectedLineWidth);
    setBottomSlider(theForm->slider);
}

QtLineWidthPalette::~QtLineWidthPalette() = default;

QSlider* QtLineWidthPalette::slider() const
{
    return theForm->slider;
}

void QtLineWidthPalette::setLineIndicatorSizes()
{
    QList<QWidget*> lines = theForm->lineGroup->findChildren<QWidget*>();
    // The names decide which line gets which width, and they compare as text, so a name ending in
    // 10 sorts before one ending in 2.
    std::sort(lines.begin(), lines.end(), [](QWidget* a, QWidget* b) { return a->objectName() < b->objectName(); });
    const int n = lines.size();
    // Widths grow evenly from 1 to 16 and are cut to whole pixels: five lines get 1, 4, 8, 12 and
    // 16. A single line gets 1, which avoids dividing by zero.
    for (int i = 0; i < n; ++i)
        lines.at(i)->setFixedWidth(n > 1 ? int(double(i) / (n - 1) * 15 + 1) : 1);
}

// Must run after setLineIndicatorSizes, because the widths are summed once here and captured by
// value; later width changes would not reach the callback.
void QtLineWidthPalette::ensureLinesAreFlushWithLeftAndRightEdge()
{
    const QList<QWidget*> lines = theForm->lineGroup->findChildren<QWidget*>();
    int sum = 0;
    for (QWidget* line : lines)
        sum += line->minimumWidth(); // fixed by setLineIndicatorSizes
    const int n = lines.size();
    QLayout* layout = theForm->lineGroup->layout();
    theForm->lineGroup->installEventFilter(new vornkit::GeometryChangeSignaller(
        theForm->lineGroup, nullptr, QByteArray(), {}, [layout, sum, n](QRect geometry) {
            // Shares the leftover width among the gaps. Five lines totalling 41 in a group 200
            // wide give (200 - 41) / 4 = 39 in whole pixels, plus 2, so a spacing of 41.
            if (n > 1)
                layout->setSpacing((geometry.width() - sum) / (n - 1) + 2);
        }));
}

// Maps the slider's travel to a width from 1 to 16, so the midpoint gives 0.5 * 15 + 1 = 8.5. It
// reads sliderPosition() because it also runs from actionTriggered, when value() is still the old
// one.
void QtLineWidthPalette::signalLineWidthSelected()
{
    QSlider* s = theForm->slider;
    emit lineWidthSelected(vornkit::percent(s->sliderPosition(), s->minimum(), s->maximum()) * 15 + 1);
}

// The inverse of signalLineWidthSelected: on a slider from 0 to 100, width 8.5 gives 50. The cast
// drops fractions, so a width between two steps shows as the lower one.
void QtLineWidthPalette::setSelectedLineWidth(double width)
{
    QSlider* s = theForm->slider;
    s->setValue(int((s->maximum() - s->minimum()) * vornkit::percent(width, 1, 16) + s->minimum()));
}

void QtLineWidthPalette::on_slider_actionTriggered(int action)
{
    if (reportsAtOnce(action))
        signalLineWidthSelected();
}

void QtLineWidthPalette::on_slider_sliderReleased()
{
    signalLineWidthSelected();
}

// Transparency.

QtTransparencyPalette::QtTransparencyPalette(QtPaletteWindow* palette, QWidget* unused)
    : QtSubpaletteWindow(palette, unused)
    , theForm(new Ui::QtTransparencyPalette)
{
    theForm->setupUi(this);
    giveAbsoluteStyle(theForm->slider);
    setBottomSlider(theForm->slider);
}

QtTransparencyPalette::~QtTransparencyPalette() = default;

QSlider* QtTransparencyPalette::slider() const
{
    return theForm->slider;
}

// setValue clamps to the slider's range and triggers neither slot below, so a caller can preset
// the slider without getting a signal back.
void QtTransparencyPalette::setSelectedTransparency(int alpha)
{
    theForm->slider->setValue(alpha);
}

void QtTransparencyPalette::on_slider_actionTriggered(int action)
{
    if (reportsAtOnce(action))
        emit transparencySelected(theForm->slider->sliderPosition());
}

void QtTransparencyPalette::on_slider_sliderReleased()
{
    // This is the one report for a whole drag, since the moves before it were held back by
    // reportsAtOnce.
    emit transparencySelected(theForm->slider->value());
}

} // namespace vornannotate
