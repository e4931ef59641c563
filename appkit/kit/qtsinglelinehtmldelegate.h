#pragma once

#include <QStyledItemDelegate>

namespace vornkit {

// Draws an item's text as HTML on one line, clipped at the text rectangle; the size hint is the
// unwrapped document's.
class QtSingleLineHtmlDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace vornkit
