#pragma once

// The texts a window shows cut: every visible label, button, check box, radio button, group box
// title, combo box entry and tab whose laid-out size is smaller than its text needs, or which
// reaches past the left or right edge of a widget it lies in (a scroll area's view included, so a
// page wider than its view counts). Each is named "object name: text (what is short)".

#include "vorn-gestures/app/windowwidthfitter.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QWidget>

namespace cuttexts {

inline QString describe(const QWidget* widget, const QString& text, const QString& problem)
{
    return QStringLiteral("%1: \"%2\" (%3)").arg(widget->objectName(), QString(text).replace('\n', ' '), problem);
}

// What the widget's text needs beyond its own size, or an empty string.
inline QString shortfall(QWidget* widget, QString& text)
{
    const QSize size = widget->size();
    const auto tooSmall = [&size](const QSize& needed) {
        return needed.width() > size.width() || needed.height() > size.height();
    };
    const auto describeSize = [&size](const QSize& needed) {
        return QStringLiteral("needs %1x%2, has %3x%4")
            .arg(needed.width())
            .arg(needed.height())
            .arg(size.width())
            .arg(size.height());
    };
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        text = label->text();
        if (text.isEmpty())
            return {};
        if (label->wordWrap()) {
            // A wrapped label may take more lines, never more than its height, nor a word wider
            // than itself.
            const int height = label->heightForWidth(size.width());
            if (height > size.height())
                return QStringLiteral("needs %1 high at width %2, has %3").arg(height).arg(size.width()).arg(size.height());
            if (label->minimumSizeHint().width() > size.width())
                return describeSize(label->minimumSizeHint());
            return {};
        }
        return tooSmall(label->sizeHint()) ? describeSize(label->sizeHint()) : QString();
    }
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        text = button->text();
        if (text.isEmpty())
            return {};
        // The style's least push-button width is no part of the text's room.
        const int frame = 2 * (widget->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, widget) / 2
                               + widget->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, widget));
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        const int needed = button->fontMetrics().horizontalAdvance(QString(text).remove('&')) + icon + frame;
        return needed > size.width() ? QStringLiteral("needs %1 wide, has %2").arg(needed).arg(size.width()) : QString();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        text = button->text();
        if (text.isEmpty())
            return {};
        return tooSmall(button->sizeHint()) ? describeSize(button->sizeHint()) : QString();
    }
    if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        text = group->title();
        if (text.isEmpty())
            return {};
        const int needed = group->minimumSizeHint().width();
        return needed > size.width() ? QStringLiteral("needs %1 wide, has %2").arg(needed).arg(size.width()) : QString();
    }
    if (auto* box = qobject_cast<QComboBox*>(widget)) {
        text = box->currentText();
        if (text.isEmpty())
            return {};
        const QStyleOptionComboBox option = vorngestures::currentEntryOption(box);
        const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        const int icon = option.currentIcon.isNull() ? 0 : option.iconSize.width() + 4;
        const int needed = box->fontMetrics().horizontalAdvance(text) + icon;
        return needed > field.width() ? QStringLiteral("entry needs %1 wide, has %2").arg(needed).arg(field.width())
                                      : QString();
    }
    if (auto* bar = qobject_cast<QTabBar*>(widget)) {
        QStringList tabs;
        for (int k = 0; k < bar->count(); ++k)
            tabs << bar->tabText(k);
        text = tabs.join(QStringLiteral(" | "));
        return bar->sizeHint().width() > size.width()
                   ? QStringLiteral("tabs need %1 wide, have %2").arg(bar->sizeHint().width()).arg(size.width())
                   : QString();
    }
    return {};
}

// Where the widget reaches past an ancestor's sides, or an empty string.
inline QString outside(QWidget* widget, QWidget* window)
{
    for (QWidget* ancestor = widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        const int left = widget->mapTo(ancestor, QPoint(0, 0)).x();
        const int right = left + widget->width();
        if (left < 0 || right > ancestor->width())
            return QStringLiteral("spans %1..%2 of %3 \"%4\", which is %5 wide")
                .arg(left)
                .arg(right)
                .arg(QString::fromLatin1(ancestor->metaObject()->className()), ancestor->objectName())
                .arg(ancestor->width());
        if (ancestor == window)
            break;
    }
    return {};
}

inline QStringList cutTexts(QWidget& window)
{
    QStringList cut;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window))
            continue;
        QString text;
        QString problem = shortfall(widget, text);
        if (text.isEmpty())
            continue;
        if (problem.isEmpty())
            problem = outside(widget, &window);
        if (!problem.isEmpty())
            cut << describe(widget, text, problem);
    }
    return cut;
}

} // namespace cuttexts
