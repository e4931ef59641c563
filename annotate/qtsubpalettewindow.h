#pragma once

// The pop-up windows a palette opens next to its buttons: colour, line width and the palette's
// transparency. They float above their palette, never take focus, and hand presses below their
// slider to the slider, which jumps to the pressed place.

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <memory>

class QAbstractButton;
class QSlider;

namespace vornannotate {

class QtPaletteWindow;

namespace Ui {
class QtColorPalette;
class QtLineWidthPalette;
class QtTransparencyPalette;
} // namespace Ui

class QtSubpaletteWindow : public QWidget
{
public:
    // The second argument is not used: the window has no parent widget.
    QtSubpaletteWindow(QtPaletteWindow* palette, QWidget* unused);

    void setBottomSlider(QSlider* slider);
    QtPaletteWindow* palette() const { return thePalette; }

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    // Reports a slider's position now for page and single steps, on release for moves.
    static bool reportsAtOnce(int action);

private:
    QtPaletteWindow* thePalette;
    QPointer<QSlider> theBottomSlider;
};

class QtColorPalette : public QtSubpaletteWindow
{
    Q_OBJECT
public:
    QtColorPalette(QtPaletteWindow* palette, QWidget* unused);
    ~QtColorPalette() override;
    void updateWidgets(const QColor& colour);
    QWidget* form(const char* objectName) const;

signals:
    void colorSelected(QColor color);
    void transparencySelected(int alpha);

public slots:
    void setSelectedColor(QColor colour, int alpha);
    void on_colorButtonGroup_buttonClicked(QAbstractButton* button);
    void on_slider_actionTriggered(int action);
    void on_slider_sliderReleased();

private:
    std::unique_ptr<Ui::QtColorPalette> theForm;
};

class QtLineWidthPalette : public QtSubpaletteWindow
{
    Q_OBJECT
public:
    QtLineWidthPalette(QtPaletteWindow* palette, QWidget* unused);
    ~QtLineWidthPalette() override;
    void setLineIndicatorSizes();
    void ensureLinesAreFlushWithLeftAndRightEdge();
    void signalLineWidthSelected();
    QSlider* slider() const;

signals:
    void lineWidthSelected(double width);

public slots:
    void setSelectedLineWidth(double width);
    void on_slider_actionTriggered(int action);
    void on_slider_sliderReleased();

private:
    std::unique_ptr<Ui::QtLineWidthPalette> theForm;
};

class QtTransparencyPalette : public QtSubpaletteWindow
{
    Q_OBJECT
public:
    QtTransparencyPalette(QtPaletteWindow* palette, QWidget* unused);
    ~QtTransparencyPalette() override;
    void setSelectedTransparency(int alpha);
    QSlider* slider() const;

signals:
    void transparencySelected(int alpha);

public slots:
    void on_slider_actionTriggered(int action);
    void on_slider_sliderReleased();

private:
    std::unique_ptr<Ui::QtTransparencyPalette> theForm;
};

} // namespace vornannotate
