#pragma once

// A small text layout for captions drawn as outlined glyphs: wrapping at blanks (breaking a word
// too wide for a line), truncating to a height with "...", and aligning the lines in a rectangle.
// Widths are the metrics' width of the whole string.

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;
class QPainterPath;

namespace vornkit {

// How many leading words fit maxWidth, joined by single blanks: 0 … count − 1 (0 for fewer than
// two words); the whole list never counts as fitting.
int countWordsThatFit(const QStringList& words, const QFontMetrics& metrics, double maxWidth);
// How many leading characters fit maxWidth: 1 … length − 1 (1 for texts shorter than two).
int countCharactersThatFit(const QString& text, const QFontMetrics& metrics, double maxWidth);
// The lines of the text wrapped to maxWidth; none when maxWidth is 0 or less.
QStringList wrapTextToWidth(const QString& text, const QFontMetrics& metrics, double maxWidth);
// Keeps the lines that fit maxHeight; the last one kept is cut to end in "..." narrower than
// maxWidth (an empty line stays empty).
void truncateLinesToHeight(QStringList& lines, const QFontMetrics& metrics, double maxHeight, double maxWidth);
// Adds the text's glyphs to the path, wrapped and truncated to the rectangle and aligned in it:
// horizontal 1 left, 2 right, 8 justify, else centred; vertical 32 top, 64 bottom, else centred.
void buildTextPath(QPainterPath& path, const QFont& font, int horizontalAlignment, int verticalAlignment,
                   const QString& text, const QRectF& rect);
// Fills the path with an outline of about outlineWidth around it.
void drawOutlinedPath(QPainter& painter, const QPainterPath& path, const QColor& fill, const QColor& outline,
                      double outlineWidth);
void drawOutlinedText(QPainter& painter, const QFont& font, const QColor& fill, const QColor& outline,
                      int horizontalAlignment, int verticalAlignment, double outlineWidth, const QRectF& rect,
                      const QString& text);

} // namespace vornkit
