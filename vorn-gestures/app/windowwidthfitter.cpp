#include "vorn-gestures/app/windowwidthfitter.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace vorngestures {

namespace {

// The sizes the form gave, kept on first use so that a fit can also give back room it took.
const char kFormMinimumWidth[] = "vornFormMinimumWidth";
const char kFormMaximumWidth[] = "vornFormMaximumWidth";

int formWidth(QWidget* widget, const char* name, int current)
{
    const QVariant kept = widget->property(name);
    if (kept.isValid())
        return kept.toInt();
    widget->setProperty(name, current);
    return current;
}

void allowWidth(QWidget* widget, int needed)
{
    const int form = formWidth(widget, kFormMaximumWidth, widget->maximumWidth());
    const int width = qMax(form, needed);
    if (widget->maximumWidth() != width)
        widget->setMaximumWidth(width);
}

void requireWidth(QWidget* widget, int needed)
{
    const int form = formWidth(widget, kFormMinimumWidth, widget->minimumWidth());
    allowWidth(widget, needed);
    const int width = qMax(form, needed);
    if (widget->minimumWidth() != width)
        widget->setMinimumWidth(width);
}

// The width a combo box needs to show its current entry whole (as QComboBox sizes itself for
// its widest entry).
int currentEntryWidth(const QComboBox* box)
{
    const QStyleOptionComboBox option = currentEntryOption(box);
    QSize contents(box->fontMetrics().horizontalAdvance(option.currentText), box->fontMetrics().height());
    if (!option.currentIcon.isNull())
        contents.rwidth() += option.iconSize.width() + 4;
    return box->style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, box).width();
}

// What a widget needs whatever its form says; 0 where its own size rules stand (pictures, push
// buttons, editors).
int neededWidth(QWidget* widget)
{
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text().isEmpty() ? 0 : label->minimumSizeHint().width();
    if (qobject_cast<QPushButton*>(widget) || qobject_cast<QToolButton*>(widget))
        return 0;
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text().isEmpty() ? 0 : button->sizeHint().width();
    if (widget->layout() && !qobject_cast<QAbstractScrollArea*>(widget))
        return widget->minimumSizeHint().width();
    return 0;
}

// Wrapped text takes more lines where it is narrower than the form had it: a widget whose height
// follows its width may grow downwards (a fixed height is its unwrapped height).
void letWrappedTextGrow(QWidget* widget)
{
    if (!widget->hasHeightForWidth())
        return;
    QSizePolicy policy = widget->sizePolicy();
    if (policy.verticalPolicy() != QSizePolicy::Fixed)
        return;
    policy.setVerticalPolicy(QSizePolicy::Minimum);
    widget->setSizePolicy(policy);
}

void fitComboBox(QComboBox* box)
{
    if (box->sizeAdjustPolicy() == QComboBox::AdjustToContents
        || box->sizeAdjustPolicy() == QComboBox::AdjustToContentsOnFirstShow)
        return;
    requireWidth(box, qMax(box->minimumSizeHint().width(), currentEntryWidth(box)));
}

void fitScrollArea(QScrollArea* area)
{
    QWidget* contents = area->widget();
    if (!contents)
        return;
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int page = qMax(contents->minimumWidth(), contents->minimumSizeHint().width());
    requireWidth(area, page + area->verticalScrollBar()->sizeHint().width() + 2 * area->frameWidth());
}

} // namespace

WindowWidthFitter::WindowWidthFitter(QWidget* window, int formWidth)
    : QObject(window)
    , theWindow(window)
    , theFormWidth(formWidth)
{
    window->installEventFilter(this);
    watchScrollAreas();
}

void WindowWidthFitter::watchScrollAreas()
{
    // A page's layout changes reach its scroll area's contents, not the window.
    for (QScrollArea* area : theWindow->findChildren<QScrollArea*>()) {
        if (area->widget())
            area->widget()->installEventFilter(this);
    }
}

void WindowWidthFitter::hold(bool held)
{
    theHeld = held;
}

void WindowWidthFitter::fit()
{
    if (theHeld || theFitting)
        return;
    theFitting = true;
    // Style sheets set some fonts only when a widget is polished: measure what will be shown.
    theWindow->ensurePolished();
    const QList<QWidget*> widgets = theWindow->findChildren<QWidget*>();
    for (QWidget* widget : widgets)
        widget->ensurePolished();
    // Innermost first, so that a container measures its contents as they will be.
    for (auto it = widgets.crbegin(); it != widgets.crend(); ++it) {
        QWidget* widget = *it;
        letWrappedTextGrow(widget);
        if (auto* box = qobject_cast<QComboBox*>(widget))
            fitComboBox(box);
        else if (auto* area = qobject_cast<QScrollArea*>(widget))
            fitScrollArea(area);
        else if (auto* tabs = qobject_cast<QTabWidget*>(widget))
            requireWidth(tabs, qMax(tabs->tabBar()->sizeHint().width(), tabs->minimumSizeHint().width()));
        else if (const int needed = neededWidth(widget))
            allowWidth(widget, needed);
    }
    const int width = qMax(theFormWidth, theWindow->minimumSizeHint().width());
    theWindow->setMinimumWidth(width);
    theWindow->setMaximumWidth(width);
    if (theWindow->width() != width)
        theWindow->resize(width, theWindow->height());
    theFitting = false;
}

bool WindowWidthFitter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest)
        fit();
    return QObject::eventFilter(watched, event);
}

QStyleOptionComboBox currentEntryOption(const QComboBox* box)
{
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = box->hasFrame();
    option.currentText = box->currentText();
    option.currentIcon = box->itemIcon(box->currentIndex());
    option.iconSize = box->iconSize();
    return option;
}

} // namespace vorngestures
