#pragma once

// The texts a window shows a user (macosnames.h finds the macOS names among them). A text is
// named "object name: text". Only what is shown counts (a widget hidden, or on a page not in
// front, is left out), but every entry of a combo box and list, and every tip.

#include "macosnames.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>

namespace showntexts {

inline void add(QStringList& texts, const QObject* owner, const QString& text)
{
    if (!text.trimmed().isEmpty())
        texts << QStringLiteral("%1: %2").arg(owner->objectName(), QString(text).replace('\n', ' '));
}

inline void addOwn(QStringList& texts, QWidget* widget)
{
    add(texts, widget, widget->toolTip());
    add(texts, widget, widget->statusTip());
    add(texts, widget, widget->whatsThis());
    add(texts, widget, widget->accessibleName());
    add(texts, widget, widget->accessibleDescription());
    for (const QAction* action : widget->actions()) {
        add(texts, action, action->text());
        add(texts, action, action->toolTip() == QString(action->text()).remove('&') ? QString() : action->toolTip());
    }
    if (auto* label = qobject_cast<QLabel*>(widget))
        add(texts, widget, label->text());
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        add(texts, widget, button->text());
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        add(texts, widget, group->title());
    else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        for (int k = 0; k < combo->count(); ++k) {
            add(texts, widget, combo->itemText(k));
            add(texts, widget, combo->itemData(k, Qt::ToolTipRole).toString());
        }
    } else if (auto* bar = qobject_cast<QTabBar*>(widget)) {
        for (int k = 0; k < bar->count(); ++k) {
            add(texts, widget, bar->tabText(k));
            add(texts, widget, bar->tabToolTip(k));
        }
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        add(texts, widget, edit->text());
        add(texts, widget, edit->placeholderText());
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
        for (int k = 0; k < list->count(); ++k) {
            add(texts, widget, list->item(k)->text());
            add(texts, widget, list->item(k)->toolTip());
        }
    } else if (auto* text = qobject_cast<QTextEdit*>(widget))
        add(texts, widget, text->toPlainText());
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
        add(texts, widget, plain->toPlainText());
}

// The window's title and the texts of it and of every widget in it that it shows.
inline QStringList shownTexts(QWidget& window)
{
    QStringList texts;
    add(texts, &window, window.windowTitle());
    addOwn(texts, &window);
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (widget->isVisibleTo(&window))
            addOwn(texts, widget);
    }
    return texts;
}

// Every text of a form as it was loaded, shown or not (a form shows some of its labels only at
// times), but its title, which no one sees.
inline QStringList allTexts(QWidget& form)
{
    QStringList texts;
    addOwn(texts, &form);
    for (QWidget* widget : form.findChildren<QWidget*>())
        addOwn(texts, widget);
    return texts;
}

} // namespace showntexts
