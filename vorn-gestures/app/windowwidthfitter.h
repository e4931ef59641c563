#pragma once

#include <QObject>
#include <QStyleOptionComboBox>

class QComboBox;
class QWidget;

namespace vorngestures {

// The style option a combo box draws its field with (QComboBox's own is protected): its frame,
// current text and icon.
QStyleOptionComboBox currentEntryOption(const QComboBox* box);

// Keeps a fixed-width window as wide as its texts need in this desktop's fonts, and never
// narrower than its form's width. The forms were laid out for the narrow system font of their
// first home; with a wider font their fixed sizes would cut labels, entries and whole page sides.
// So: text widgets and containers get at least the width their text or contents need (above the
// form's maximum where it is too small), a combo box at least the width of its current entry, a
// scroll area the width of its contents (they scroll only up and down), a tab widget the width of
// its tabs, and the window the width of all that. The fit runs again whenever a page's layout
// changes (a text, a panel, a font, a widget shown or hidden), so it follows the window's life.
class WindowWidthFitter : public QObject
{
    Q_OBJECT
public:
    // Watches window (its parent) from now on; fit() is not run yet.
    WindowWidthFitter(QWidget* window, int formWidth);

    // Fits the window now.
    void fit();
    // While held, layout changes fit nothing (a window building its pages fits once at the end).
    void hold(bool held);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchScrollAreas();

    QWidget* theWindow;
    int theFormWidth;
    bool theFitting = false;
    bool theHeld = false;
};

} // namespace vorngestures
