#pragma once

#include <QTextCursor>

class QLineEdit;
class QObject;

namespace vornkit {

// One set of edit operations (selection, cut, copy, paste, delete) over the text widgets: line
// edits, spin boxes (through their line edit), text edits and plain text edits. Every question
// about a null widget or a widget of another kind answers false or null.
class TextEditTarget
{
public:
    explicit TextEditTarget(QObject* widget);

    bool isTextEditingWidget() const;
    // The widget as a line edit, or a spin box's line edit; null otherwise.
    QLineEdit* lineEdit() const;
    // A copy of a text edit's cursor; a null cursor for the other kinds.
    QTextCursor textCursor() const;
    bool hasSelection() const;
    bool canPaste() const;
    bool canCut() const;
    // Invokes the named edit slot without arguments on the line edit (for line edits and spin
    // boxes) or on the widget itself.
    void invokeEditAction(const char* method) const;
    void cut() const;
    void copy() const;
    void paste() const;
    void deleteSelection() const;
    // Connects hasSelectionChanged() of a new SelectionSignaller for the widget to the receiver's
    // member (a SIGNAL/SLOT string); nothing for a widget of no known kind.
    void connectSelectionChanged(QObject* receiver, const char* member) const;

private:
    QObject* theWidget;
};

// The first line edit among the object's descendants, in Qt's child order; null when none.
QLineEdit* spinBoxLineEdit(QObject* object);

} // namespace vornkit
