#pragma once

// Proxy styles that change one detail of the platform style.

#include <QProxyStyle>

namespace vornkit {

// The item-view drop indicator spans the whole row, drawn with a 3-pixel pen.
class QtTableViewFullRowDropIndicatorStyle : public QProxyStyle
{
    Q_OBJECT
public:
    explicit QtTableViewFullRowDropIndicatorStyle(QStyle* base = nullptr, QObject* parent = nullptr);
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

// A click with the left, right or middle button moves a slider straight to the clicked place.
class QtAbsoluteSliderStyle : public QProxyStyle
{
    Q_OBJECT
public:
    explicit QtAbsoluteSliderStyle(QStyle* base = nullptr);
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

} // namespace vornkit
