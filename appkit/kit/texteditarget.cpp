#include "appkit/kit/texteditarget.h"

#include "appkit/kit/kitgeometry.h"
#include "appkit/kit/selectionsignaller.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QTextEdit>

namespace vornkit {

namespace {

const QSet<const QMetaObject*>& textEditingClasses()
{
    static const QSet<const QMetaObject*> classes{&QLineEdit::staticMetaObject, &QTextEdit::staticMetaObject,
                                                  &QPlainTextEdit::staticMetaObject,
                                                  &QAbstractSpinBox::staticMetaObject};
    return classes;
}

} // namespace

QLineEdit* spinBoxLineEdit(QObject* object)
{
    return object ? object->findChild<QLineEdit*>(QString(), Qt::FindChildrenRecursively) : nullptr;
}

TextEditTarget::TextEditTarget(QObject* widget)
    : theWidget(widget)
{
}

bool TextEditTarget::isTextEditingWidget() const
{
    if (!theWidget)
        return false;
    for (const QMetaObject* kind : textEditingClasses()) {
        if (metaObjectInherits(theWidget->metaObject(), kind))
            return true;
    }
    return false;
}

QLineEdit* TextEditTarget::lineEdit() const
{
    if (auto* edit = qobject_cast<QLineEdit*>(theWidget))
        return edit;
    if (qobject_cast<QAbstractSpinBox*>(theWidget))
        return spinBoxLineEdit(theWidget);
    return nullptr;
}

QTextCursor TextEditTarget::textCursor() const
{
    if (auto* edit = qobject_cast<QTextEdit*>(theWidget))
        return edit->textCursor();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(theWidget))
        return edit->textCursor();
    return QTextCursor();
}

bool TextEditTarget::hasSelection() const
{
    if (QLineEdit* edit = lineEdit())
        return edit->hasSelectedText();
    const QTextCursor cursor = textCursor();
    return !cursor.isNull() && cursor.hasSelection();
}

bool TextEditTarget::canPaste() const
{
    if (QLineEdit* edit = lineEdit())
        return !edit->isReadOnly() && !QApplication::clipboard()->text(QClipboard::Clipboard).isEmpty();
    if (auto* edit = qobject_cast<QTextEdit*>(theWidget))
        return edit->canPaste();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(theWidget))
        return edit->canPaste();
    return false;
}

bool TextEditTarget::canCut() const
{
    if (QLineEdit* edit = lineEdit())
        return !edit->isReadOnly() && edit->hasSelectedText();
    if (auto* edit = qobject_cast<QTextEdit*>(theWidget))
        return !edit->isReadOnly() && edit->textCursor().hasSelection();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(theWidget))
        return !edit->isReadOnly() && edit->textCursor().hasSelection();
    return false;
}

void TextEditTarget::invokeEditAction(const char* method) const
{
    if (!theWidget)
        return;
    QObject* target = lineEdit();
    if (!target)
        target = theWidget;
    QMetaObject::invokeMethod(target, method, Qt::AutoConnection);
}

void TextEditTarget::cut() const
{
    invokeEditAction("cut");
}

void TextEditTarget::copy() const
{
    invokeEditAction("copy");
}

void TextEditTarget::paste() const
{
    invokeEditAction("paste");
}

void TextEditTarget::deleteSelection() const
{
    if (QLineEdit* edit = lineEdit()) {
        if (edit->hasSelectedText())
            edit->del();
        return;
    }
    if (auto* edit = qobject_cast<QTextEdit*>(theWidget)) {
        QTextCursor cursor = edit->textCursor();
        cursor.removeSelectedText();
        edit->setTextCursor(cursor);
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(theWidget)) {
        QTextCursor cursor = edit->textCursor();
        cursor.removeSelectedText();
        edit->setTextCursor(cursor);
    }
}

void TextEditTarget::connectSelectionChanged(QObject* receiver, const char* member) const
{
    SelectionSignaller* signaller = nullptr;
    if (QLineEdit* edit = lineEdit())
        signaller = new SelectionSignaller(edit);
    else if (auto* edit = qobject_cast<QTextEdit*>(theWidget))
        signaller = new SelectionSignaller(edit);
    else if (auto* edit = qobject_cast<QPlainTextEdit*>(theWidget))
        signaller = new SelectionSignaller(edit);
    if (signaller)
        QObject::connect(signaller, "2hasSelectionChanged()", receiver, member, Qt::AutoConnection);
}

} // namespace vornkit
