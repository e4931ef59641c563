#pragma once

// The palette's swatch buttons: the current colour (with the eraser symbol over a light swatch)
// and the palette's transparency over a checker pattern.

#include <QBrush>
#include <QColor>
#include <QToolButton>

namespace vornannotate {

// A brush tiling a 2 × size pixmap: background, with the top-left and bottom-right squares in the
// squares colour.
QBrush createCheckerBrush(int size, const QColor& squares, const QColor& background);
// The swatch inside a button of the size: 8 pixels in from the top left, 15 narrower and lower.
QRect swatchRect(const QRect& buttonRect, bool downOrChecked);

class QtColorButton : public QToolButton
{
    Q_OBJECT
public:
    explicit QtColorButton(QWidget* parent = nullptr);
    QColor color() const { return theColor; }

public slots:
    void setColor(QColor c);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor theColor = Qt::gray;
};

class QtTransparencyButton : public QToolButton
{
public:
    explicit QtTransparencyButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QBrush theNormalBrush;
    QBrush thePressedBrush;
};

} // namespace vornannotate
