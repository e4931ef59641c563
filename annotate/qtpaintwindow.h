#pragma once

#include <QRect>
#include <QWidget>

namespace vornannotate {

class QtPaintWidget;

// The transparent top-level window over one monitor that carries its paint widget; it stays on
// top, lets mouse events through and never activates the app.
class QtPaintWindow : public QWidget
{
public:
    // geometry: the monitor's rectangle in global pixels.
    explicit QtPaintWindow(const QRect& geometry, QWidget* parent = nullptr);

    QtPaintWidget* paintWidget() const { return thePaintWidget; }
    // Follows a changed monitor rectangle; the monitor number is only logged.
    void updateGeometry(const QRect& geometry, int monitor);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void createPaintWidget();

    QtPaintWidget* thePaintWidget = nullptr;
};

} // namespace vornannotate
