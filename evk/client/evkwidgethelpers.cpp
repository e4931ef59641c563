/*
 * Gathers free functions that act on the widgets passed in and keep no state here beyond two
 * globals. The stack functions walk up the parent chain from a widget. The timed setters share
 * timedControl, which builds a single-shot timer and leaves the caller to connect the control's
 * change signal to the timer's start slot. The check box functions translate between stored text
 * and check states.
 */
#include "evk/client/evkwidgethelpers.h"

#include "evk/client/evkguilook.h"
#include "evk/client/evkmainobject.h"
#include "evk/evkcommon/evkidentity.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>

int uniqueTimedId = 1;
QStringList vServerInfo;

namespace {
const int kTimedEditMs = 500;

void raiseFrom(QWidget* widget)
{
    // Goes on to the top of the chain so that nested stacks are all turned, inner ones first; the
    // test is on the page's parent because setCurrentWidget needs a page of that stack.
    for (QWidget* page = widget ? widget->parentWidget() : nullptr; page; page = page->parentWidget()) {
        if (QStackedWidget* stack = qobject_cast<QStackedWidget*>(page->parentWidget()))
            stack->setCurrentWidget(page);
    }
}

void repolish(QWidget* widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

QTimer* timedControl(QWidget* control, QWidget* receiver, const char* slot)
{
    // Owned by the control, so it goes away with it. Starting a running QTimer restarts it:
    // changes at 0, 200 and 400 ms give one call at about 900 ms.
    QTimer* timer = new QTimer(control);
    timer->setSingleShot(true);
    timer->setInterval(kTimedEditMs);
    control->setProperty("uniqueTimedId", uniqueTimedId);
    timer->setProperty("uniqueTimedId", uniqueTimedId);
    ++uniqueTimedId;
    QObject::connect(timer, SIGNAL(timeout()), receiver, slot);
    return timer;
}

QString checkboxStyle(const char* uncheckedImage)
{
    return QStringLiteral("QCheckBox::indicator{width: 13px;    height: 13px;}\n"
                          "QCheckBox::indicator:unchecked {image: url(:/images/%1);}\n"
                          "QCheckBox::indicator:checked {image: url(:/images/checked_13.png);}\n"
                          "QCheckBox::indicator:indeterminate {image: url(:/images/indeterminate_13.png);}\n")
        .arg(QLatin1String(uncheckedImage));
}
}

bool RaiseStackPageWith(QWidget* widget)
{
    raiseFrom(widget);
    return true;
}

bool RaiseStackPageWith(QWidget* widget, const QString& name)
{
    QMainWindow* window = _EVKGetMainWindow(widget);
    QWidget* found = window ? window->findChild<QWidget*>(name) : nullptr;
    if (!found)
        return false;
    raiseFrom(found);
    return true;
}

bool IsWidgetOnActiveStackPage(QWidget* widget)
{
    // Starts at the widget itself, unlike raiseFrom, so a widget that is itself a hidden page
    // gives false. A null widget gives true.
    for (QWidget* page = widget; page; page = page->parentWidget()) {
        QStackedWidget* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
        if (stack && stack->currentWidget() != page)
            return false;
    }
    return true;
}

void SetReadonly(QLineEdit* edit)
{
    edit->setReadOnly(true);
    edit->setStyleSheet(QLatin1String(readOnlyBackgroundSheet));
}

void SetReadonly(QTextEdit* edit)
{
    edit->setReadOnly(true);
    edit->setStyleSheet(QLatin1String(readOnlyBackgroundSheet));
}

void SetWriteable(QLineEdit* edit)
{
    edit->setReadOnly(false);
    edit->setStyleSheet(QLatin1String(writeableBackgroundSheet));
    repolish(edit);
}

void SetupLineEdit(QLineEdit* edit, const QString& pattern)
{
    if (!pattern.isEmpty())
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
    // Taken after the validator is installed so that it reflects the pattern, and before the text
    // changes below trigger OnManageLineEdit.
    edit->setProperty("prevAcceptable", edit->hasAcceptableInput());
    if (QMainWindow* window = _EVKGetMainWindow(edit))
        QObject::connect(edit, SIGNAL(textChanged(QString)), window, SLOT(OnManageLineEdit()));
    // Two changes, so that the window evaluates the edit at once.
    const QString text = edit->text();
    // Setting the same text again would emit no textChanged, hence the added space, which the next
    // line takes off again.
    edit->setText(text + QLatin1Char(' '));
    edit->setText(text);
}

void EVKSetLineEditTimed(QLineEdit* edit, QWidget* receiver, const char* slot)
{
    QTimer* timer = timedControl(edit, receiver, slot);
    timer->setProperty("sender", edit->objectName());
    // textEdited fires for the user's edits but not for setText, so filling the field from code
    // does not start the timer; the textChanged signal used for plain text edits fires for both.
    QObject::connect(edit, SIGNAL(textEdited(QString)), timer, SLOT(start()));
}

void EVKSetPlainTextEditTimed(QPlainTextEdit* edit, QWidget* receiver, const char* slot)
{
    QTimer* timer = timedControl(edit, receiver, slot);
    QObject::connect(edit, SIGNAL(textChanged()), timer, SLOT(start()));
}

void EVKSetSpinBoxTimed(QAbstractSpinBox* spinBox, QWidget* receiver, const char* slot)
{
    QTimer* timer = timedControl(spinBox, receiver, slot);
    // QAbstractSpinBox has no valueChanged signal of its own, and these string connections are
    // resolved at run time; a control that is not a QSpinBox must offer valueChanged(double), as
    // QDoubleSpinBox does.
    if (qobject_cast<QSpinBox*>(spinBox))
        QObject::connect(spinBox, SIGNAL(valueChanged(int)), timer, SLOT(start()));
    else
        QObject::connect(spinBox, SIGNAL(valueChanged(double)), timer, SLOT(start()));
}

void EVK2StateCheckboxSet(const QString& text, QCheckBox* box)
{
    box->setChecked(text == QLatin1String("1") || text.toLower() == QLatin1String("y"));
}

void EVK3StateCheckboxSet(const QString& text, QCheckBox* box)
{
    // A stored "n" checks the box here, though EVK2StateCheckboxSet would clear it, and
    // EVK3StateCheckboxGet then returns "1" for it.
    if (text.isEmpty())
        box->setCheckState(Qt::PartiallyChecked);
    else if (text == QLatin1String("0"))
        box->setCheckState(Qt::Unchecked);
    else
        box->setCheckState(Qt::Checked);
}

QString EVK3StateCheckboxGet(QCheckBox* box)
{
    switch (box->checkState()) {
    case Qt::Unchecked:
        return QStringLiteral("0");
    case Qt::PartiallyChecked:
        return QString();
    case Qt::Checked:
        break;
    }
    return QStringLiteral("1");
}

QString EVK3StateCheckboxStyle()
{
    return checkboxStyle("unchecked_13.png");
}

QString EVK2StateCheckboxStyle()
{
    return checkboxStyle("indeterminate_13.png");
}

QString RGBString(const QColor& colour)
{
    return QStringLiteral("rgb(%1,%2,%3)").arg(colour.red()).arg(colour.green()).arg(colour.blue());
}
