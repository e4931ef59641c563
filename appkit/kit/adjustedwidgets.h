#pragma once

// Standard controls repainted shifted or widened by a fraction of a pixel, with one set of margins
// at device pixel ratio 2 and another at every other ratio, so that they line up with their
// neighbours. Those that paint through a pixmap keep it between paints of one size and ratio.

#include "appkit/kit/customundo.h"

#include <QComboBox>
#include <QMarginsF>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

namespace vornkit {

// The rectangle the control is drawn into: (−left, −top, w + left + right, h + top + bottom).
QRectF adjustedDrawingRect(const QMarginsF& margins, const QSize& size);
// The widget's device pixel ratio as an integer.
int adjustedPixelRatio(const QWidget* widget);

// A transparent pixmap of the drawing rectangle's size in device pixels, reused while its size
// and ratio stay the same.
class AdjustedPixmapCache
{
public:
    QPixmap& prepare(const QRectF& target, int ratio);
    const QPixmap* pixmap() const { return thePixmap.get(); }

private:
    std::unique_ptr<QPixmap> thePixmap;
};

class QtAdjustedComboBox : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    static QMarginsF margins(int ratio);
    const QPixmap* cachedPixmap() const { return theCache.pixmap(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AdjustedPixmapCache theCache;
};

class QtAdjustedPushButton : public QPushButton
{
    Q_OBJECT
public:
    using QPushButton::QPushButton;
    static QMarginsF margins(int ratio);
    const QPixmap* cachedPixmap() const { return theCache.pixmap(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AdjustedPixmapCache theCache;
};

class QtAdjustedRadioButton : public QRadioButton
{
    Q_OBJECT
public:
    using QRadioButton::QRadioButton;
    static QMarginsF margins(int ratio);
    // The option rectangle moved by the margins, rounded to whole pixels.
    static QRect adjustedOptionRect(const QRect& rect, int ratio);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Draws two half-pixel frame lines over the base's painting at ratio 2 only.
class QtAdjustedCustomUndoLineEdit : public QtCustomUndoLineEdit
{
    Q_OBJECT
public:
    using QtCustomUndoLineEdit::QtCustomUndoLineEdit;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<QPixmap> theCachedPixmap; // kept for the layout of the kit; never filled
};

class QtAdjustedCustomUndoSpinBox : public QtCustomUndoSpinBox
{
    Q_OBJECT
public:
    using QtCustomUndoSpinBox::QtCustomUndoSpinBox;
    static QMarginsF margins(int ratio);
    const QPixmap* cachedPixmap() const { return theCache.pixmap(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AdjustedPixmapCache theCache;
};

class QtAdjustedCustomUndoDoubleSpinBox : public QtCustomUndoDoubleSpinBox
{
    Q_OBJECT
public:
    using QtCustomUndoDoubleSpinBox::QtCustomUndoDoubleSpinBox;
    static QMarginsF margins(int ratio);
    const QPixmap* cachedPixmap() const { return theCache.pixmap(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AdjustedPixmapCache theCache;
};

} // namespace vornkit
