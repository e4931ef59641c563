#include "appkit/kit/selectionsignaller.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace vornkit {

SelectionSignaller::SelectionSignaller(QLineEdit* widget)
    : QObject(widget)
{
    connect(widget, &QLineEdit::selectionChanged, this, &SelectionSignaller::onLineEditSelectionChanged);
}

SelectionSignaller::SelectionSignaller(QTextEdit* widget)
    : QObject(widget)
{
    connect(widget, &QTextEdit::selectionChanged, this, &SelectionSignaller::onTextEditSelectionChanged);
}

SelectionSignaller::SelectionSignaller(QPlainTextEdit* widget)
    : QObject(widget)
{
    connect(widget, &QPlainTextEdit::selectionChanged, this, &SelectionSignaller::onPlainTextEditSelectionChanged);
}

void SelectionSignaller::onLineEditSelectionChanged()
{
    if (auto* edit = qobject_cast<QLineEdit*>(sender()))
        update(edit->hasSelectedText());
}

void SelectionSignaller::onTextEditSelectionChanged()
{
    if (auto* edit = qobject_cast<QTextEdit*>(sender()))
        update(edit->textCursor().hasSelection());
}

void SelectionSignaller::onPlainTextEditSelectionChanged()
{
    if (auto* edit = qobject_cast<QPlainTextEdit*>(sender()))
        update(edit->textCursor().hasSelection());
}

void SelectionSignaller::update(bool hasSelection)
{
    const qint8 state = hasSelection ? 1 : 0;
    if (state == theHasSelection)
        return;
    theHasSelection = state;
    emit hasSelectionChanged();
}

} // namespace vornkit
