#include "appkit/kit/kitstyles.h"

#include <QPainter>
#include <QStyleOption>
#include <QWidget>

namespace vornkit {

QtTableViewFullRowDropIndicatorStyle::QtTableViewFullRowDropIndicatorStyle(QStyle* base, QObject* parent)
    : QProxyStyle(base)
{
    if (parent)
        setParent(parent);
}

void QtTableViewFullRowDropIndicatorStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                                         QPainter* painter, const QWidget* widget) const
{
    if (element != PE_IndicatorItemViewItemDrop || !option ||
        (option->rect.width() == 0 && option->rect.height() == 0)) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    QStyleOption copy(*option);
    copy.rect.setLeft(0);
    if (widget)
        copy.rect.setRight(widget->width());
    QPen pen = painter->pen();
    pen.setWidth(3);
    painter->setPen(pen);
    QProxyStyle::drawPrimitive(element, &copy, painter, widget);
}

QtAbsoluteSliderStyle::QtAbsoluteSliderStyle(QStyle* base)
    : QProxyStyle(base)
{
}

int QtAbsoluteSliderStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                     QStyleHintReturn* returnData) const
{
    if (hint == SH_Slider_AbsoluteSetButtons)
        return Qt::LeftButton | Qt::RightButton | Qt::MiddleButton;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace vornkit
