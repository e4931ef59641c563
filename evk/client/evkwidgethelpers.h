#pragma once

// Widget chores of the framework's windows and of programs built on it: the stacked page that
// holds a widget, read-only and writable looks, line edits validated as the user types, change
// notifications that wait for a pause in typing, and check boxes stored as text. Primary thread.

#include <QString>
#include <QStringList>

class QAbstractSpinBox;
class QCheckBox;
class QColor;
class QLineEdit;
class QPlainTextEdit;
class QTextEdit;
class QWidget;

// Makes current, in every stacked widget on the widget's ancestor chain, the page that holds it
// (the widget itself is not made current). Always true; a null widget changes nothing.
bool RaiseStackPageWith(QWidget* widget);
// The same for the first descendant of the widget's main window with that object name; false
// when there is none.
bool RaiseStackPageWith(QWidget* widget, const QString& name);
// True when every stacked widget on the ancestor chain shows the page that holds the widget.
bool IsWidgetOnActiveStackPage(QWidget* widget);

void SetReadonly(QLineEdit* edit);
void SetReadonly(QTextEdit* edit);
// Editable again, re-polished so that property-dependent style rules apply anew.
void SetWriteable(QLineEdit* edit);

// A case-sensitive regular-expression validator (none for an empty pattern) whose acceptability
// the edit's main window tracks as the user types (EVKMainWindow::OnManageLineEdit).
void SetupLineEdit(QLineEdit* edit, const QString& pattern);

// Calls the receiver's slot (Qt's SLOT() text) once the control has not changed for 500 ms. The
// control and its timer carry the same "uniqueTimedId"; for a line edit the timer's "sender" is
// the edit's object name.
void EVKSetLineEditTimed(QLineEdit* edit, QWidget* receiver, const char* slot);
void EVKSetPlainTextEditTimed(QPlainTextEdit* edit, QWidget* receiver, const char* slot);
void EVKSetSpinBoxTimed(QAbstractSpinBox* spinBox, QWidget* receiver, const char* slot);

// "1" or, lower-cased, "y" checks the box; anything else clears it.
void EVK2StateCheckboxSet(const QString& text, QCheckBox* box);
// Empty: partially checked; "0": unchecked; anything else: checked.
void EVK3StateCheckboxSet(const QString& text, QCheckBox* box);
// Unchecked "0", partially checked empty, checked "1".
QString EVK3StateCheckboxGet(QCheckBox* box);
QString EVK3StateCheckboxStyle();
// Its unchecked state shows the indeterminate image.
QString EVK2StateCheckboxStyle();

// "rgb(r,g,b)", as style sheets take it.
QString RGBString(const QColor& colour);

// The next timed control's id; the first is 1.
extern int uniqueTimedId;
// The login dialog's server entries (database, host, port per server).
extern QStringList vServerInfo;
