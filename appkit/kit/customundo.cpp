/*
 * Implements editors that report edits against a baseline, the value at the start of an edit
 * sequence, so that one undo step can span several keystrokes. The text widgets take the baseline
 * at the first edit and drop it when editing finishes; the spin boxes take it when they gain
 * focus. Each widget also filters its own events to keep the undo and redo keys from being
 * claimed.
 */
#include "appkit/kit/customundo.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QTextDocument>

namespace vornkit {

// Qt offers a key to the focus widget in this event before matching shortcuts, and its editors
// claim the keys they handle. The filters swallow the request, so the editor's own handler never
// sees it.
bool isUndoOrRedoOverride(const QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo);
}

QtCustomUndoLineEdit::QtCustomUndoLineEdit(QWidget* parent)
    : QLineEdit(parent)
    , currentText(QLatin1String(""))
{
    // A widget may filter itself; the filter runs before the widget's own event handling.
    installEventFilter(this);
    connect(this, &QLineEdit::textChanged, this, &QtCustomUndoLineEdit::onTextChanged);
    connect(this, &QLineEdit::textEdited, this, &QtCustomUndoLineEdit::onTextEdited);
    connect(this, &QLineEdit::editingFinished, this, &QtCustomUndoLineEdit::resetUndoData);
}

bool QtCustomUndoLineEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (isUndoOrRedoOverride(event))
        return true;
    return QLineEdit::eventFilter(watched, event);
}

void QtCustomUndoLineEdit::resetUndoData()
{
    undoBaseText = QString();
}

// Runs for setText too, so the next baseline is right after a change made by code.
void QtCustomUndoLineEdit::onTextChanged(const QString& newText)
{
    currentText = newText;
}

// Null rather than empty marks a closed sequence, so an empty text can serve as a baseline. Typing
// "c" then "d" after "ab" reports ("ab", "abc") and ("ab", "abcd").
void QtCustomUndoLineEdit::onTextEdited(const QString& newText)
{
    // textEdited comes before textChanged, so currentText still holds the text before the edit.
    if (undoBaseText.isNull())
        undoBaseText = currentText;
    emit editUpdated(undoBaseText, newText);
}

QtCustomUndoPlainTextEdit::QtCustomUndoPlainTextEdit(QWidget* parent)
    : QPlainTextEdit(parent)
    , previousText(QLatin1String(""))
    , currentText(QLatin1String(""))
{
    installEventFilter(this);
    // Turns off the document's own history, leaving the owner's as the only one.
    document()->setUndoRedoEnabled(false);
    connect(this, &QPlainTextEdit::textChanged, this, &QtCustomUndoPlainTextEdit::onTextChanged);
    connect(this, &QtCustomUndoPlainTextEdit::textEdited, this, &QtCustomUndoPlainTextEdit::onTextEdited);
}

bool QtCustomUndoPlainTextEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (isUndoOrRedoOverride(event))
        return true;
    return QPlainTextEdit::eventFilter(watched, event);
}

QSize QtCustomUndoPlainTextEdit::sizeHint() const
{
    QSize hint = QAbstractScrollArea::sizeHint();
    if (preferredSize.width() > 0)
        hint.setWidth(preferredSize.width());
    if (preferredSize.height() > 0)
        hint.setHeight(preferredSize.height());
    return hint;
}

// The preferred size can lower the minimum but not raise it: against a base width of 70, a
// preferred 50 gives 50 and a preferred 200 gives 70.
QSize QtCustomUndoPlainTextEdit::minimumSizeHint() const
{
    QSize hint = QAbstractScrollArea::minimumSizeHint();
    if (preferredSize.width() > 0)
        hint.setWidth(qMin(hint.width(), preferredSize.width()));
    if (preferredSize.height() > 0)
        hint.setHeight(qMin(hint.height(), preferredSize.height()));
    return hint;
}

void QtCustomUndoPlainTextEdit::setSizeHint(const QSize& size)
{
    preferredSize = size;
}

// setPlainText emits textChanged before it returns, so the flag covers that call. onTextChanged
// still records the new text, but an open sequence keeps its baseline.
void QtCustomUndoPlainTextEdit::programaticallySetText(const QString& newText)
{
    settingProgrammatically = true;
    setPlainText(newText);
    settingProgrammatically = false;
}

void QtCustomUndoPlainTextEdit::resetUndoData()
{
    undoBaseText = QString();
}

// previousText moves on only after textEdited, because onTextEdited, called directly by that
// signal, reads it as the text before the edit.
void QtCustomUndoPlainTextEdit::onTextChanged()
{
    currentText = toPlainText();
    if (!settingProgrammatically)
        emit textEdited(currentText);
    previousText = currentText;
}

void QtCustomUndoPlainTextEdit::onTextEdited(const QString& newText)
{
    if (undoBaseText.isNull())
        undoBaseText = previousText;
    emit editUpdated(undoBaseText, newText);
}

void QtCustomUndoPlainTextEdit::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    // Cleared before the signal, so an edit made by a slot of editingFinished starts a new
    // sequence.
    undoBaseText = QString();
    emit editingFinished();
}

QtCustomUndoSpinBox::QtCustomUndoSpinBox(QWidget* parent)
    : QSpinBox(parent)
{
    installEventFilter(this);
    connect(this, qOverload<int>(&QSpinBox::valueChanged), this, &QtCustomUndoSpinBox::onValueChanged);
}

bool QtCustomUndoSpinBox::eventFilter(QObject* watched, QEvent* event)
{
    if (isUndoOrRedoOverride(event))
        return true;
    return QSpinBox::eventFilter(watched, event);
}

// A number has no null state, so a reset takes the current value as the new baseline instead of
// clearing it.
void QtCustomUndoSpinBox::resetUndoData()
{
    undoBaseValue = value();
}

// Gaining focus at 5 and stepping twice reports (5, 6) and (5, 7); after a reset at 7 the next
// step reports (7, 8).
void QtCustomUndoSpinBox::onValueChanged(int newValue)
{
    if (hasFocus())
        emit editUpdated(undoBaseValue, newValue);
}

void QtCustomUndoSpinBox::focusInEvent(QFocusEvent* event)
{
    undoBaseValue = value();
    // The base still selects the text and starts the cursor.
    QSpinBox::focusInEvent(event);
}

QtCustomUndoDoubleSpinBox::QtCustomUndoDoubleSpinBox(QWidget* parent)
    : QDoubleSpinBox(parent)
{
    installEventFilter(this);
    connect(this, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &QtCustomUndoDoubleSpinBox::onValueChanged);
}

bool QtCustomUndoDoubleSpinBox::eventFilter(QObject* watched, QEvent* event)
{
    if (isUndoOrRedoOverride(event))
        return true;
    return QDoubleSpinBox::eventFilter(watched, event);
}

void QtCustomUndoDoubleSpinBox::resetUndoData()
{
    undoBaseValue = value();
}

// The baseline stays put between reports, as in the integer box, so each report spans the whole
// sequence.
void QtCustomUndoDoubleSpinBox::onValueChanged(double newValue)
{
    if (hasFocus())
        emit editUpdated(undoBaseValue, newValue);
}

void QtCustomUndoDoubleSpinBox::focusInEvent(QFocusEvent* event)
{
    undoBaseValue = value();
    QDoubleSpinBox::focusInEvent(event);
}

} // namespace vornkit
