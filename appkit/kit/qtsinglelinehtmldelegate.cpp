#include "appkit/kit/qtsinglelinehtmldelegate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QTextDocument>

namespace vornkit {

void QtSingleLineHtmlDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    QStyle* style = item.widget ? item.widget->style() : QApplication::style();

    QTextDocument document;
    document.setHtml(item.text);
    item.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, nullptr);

    QAbstractTextDocumentLayout::PaintContext context;
    if (item.state & QStyle::State_Selected)
        context.palette.setColor(QPalette::Text, item.palette.color(QPalette::Active, QPalette::HighlightedText));

    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, nullptr);
    painter->save();
    painter->translate(textRect.topLeft());
    painter->setClipRect(textRect.translated(-textRect.topLeft()), Qt::ReplaceClip);
    document.documentLayout()->draw(painter, context);
    painter->restore();
}

QSize QtSingleLineHtmlDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    QTextDocument document;
    document.setHtml(item.text);
    document.setTextWidth(100000000000.0);
    return QSize(int(document.idealWidth()), int(document.size().height()));
}

} // namespace vornkit
