/*
 * Turns a caption into a glyph path and paints it with an outline. drawOutlinedText has
 * buildTextPath wrap the text to the rectangle's width, cut it when the lines exceed the height,
 * and place each line by its baseline; drawOutlinedPath then paints the result in two passes.
 * Wrapping relies on two counting helpers, which assume that the whole input is already known to
 * be too wide. No state is kept between calls.
 */
#include "appkit/kit/textlayout.h"

#include <QPainter>
#include <QPainterPath>

namespace vornkit {

namespace {

// These equal Qt's alignment flags, but buildTextPath compares them for equality, so a combined
// value such as 1 | 32 matches none and centres.
constexpr int kAlignLeft = 1;
constexpr int kAlignRight = 2;
constexpr int kAlignJustify = 8;
constexpr int kAlignTop = 32;
constexpr int kAlignBottom = 64;

double widthOf(const QFontMetrics& metrics, const QString& text)
{
    return metrics.horizontalAdvance(text);
}

const QLatin1Char kBlank(' ');

} // namespace

// Tries ever longer prefixes until one is too wide. With one unit per character and a width of 5,
// "aa bb cc" gives 2: "aa bb" is exactly 5 wide and still fits.
int countWordsThatFit(const QStringList& words, const QFontMetrics& metrics, double maxWidth)
{
    if (words.size() < 2)
        return 0;
    for (int n = 1; n < words.size(); ++n) {
        if (widthOf(metrics, words.mid(0, n).join(kBlank)) > maxWidth)
            return n - 1;
    }
    return words.size() - 1;
}

int countCharactersThatFit(const QString& text, const QFontMetrics& metrics, double maxWidth)
{
    if (text.size() < 2)
        return 1;
    for (int n = 1; n < text.size(); ++n) {
        // At least 1 even when the first character is too wide; with 0, wrapTextToWidth would cut
        // nothing off and loop forever.
        if (widthOf(metrics, text.left(n)) > maxWidth)
            return qMax(1, n - 1);
    }
    return text.size() - 1;
}

QStringList wrapTextToWidth(const QString& text, const QFontMetrics& metrics, double maxWidth)
{
    QStringList lines;
    if (maxWidth <= 0)
        return lines;
    QString rest = text;
    // Each pass takes at least one character or blank off rest, which ends the loop. The blank at
    // a break between words goes into neither the line nor the new rest.
    while (widthOf(metrics, rest) > maxWidth) {
        // Empty parts are kept so that runs of blanks inside a line survive the split and join.
        const QStringList words = rest.split(kBlank, Qt::KeepEmptyParts);
        const int n = countWordsThatFit(words, metrics, maxWidth);
        if (n > 0) {
            lines.append(words.mid(0, n).join(kBlank));
            rest = words.mid(n).join(kBlank);
        } else {
            const int c = countCharactersThatFit(rest, metrics, maxWidth);
            lines.append(rest.left(c));
            rest = rest.mid(c);
        }
    }
    lines.append(rest);
    return lines;
}

void truncateLinesToHeight(QStringList& lines, const QFontMetrics& metrics, double maxHeight, double maxWidth)
{
    // Only whole lines count: a height of 45 with lines of 20 gives 2.
    const int maxLines = int(maxHeight / metrics.height());
    while (lines.size() > qMax(0, maxLines))
        lines.removeLast();
    if (lines.isEmpty())
        return;
    const QString last = lines.last();
    if (last.isEmpty())
        return;
    QString candidate;
    // Drops one character at a time; if even one character with the dots is not narrower than
    // maxWidth, that shortest candidate is used.
    for (int n = last.size(); n >= 1; --n) {
        candidate = last.left(n) + QStringLiteral("...");
        if (widthOf(metrics, candidate) < maxWidth)
            break;
    }
    lines.last() = candidate;
}

void buildTextPath(QPainterPath& path, const QFont& font, int horizontalAlignment, int verticalAlignment,
                   const QString& text, const QRectF& rect)
{
    const QFontMetrics metrics(font);
    QStringList lines = wrapTextToWidth(text, metrics, rect.width());
    if (lines.isEmpty())
        return;
    const double ascent = metrics.ascent();
    const double descent = metrics.descent();
    const double lineHeight = metrics.height();
    // Called only when needed, since truncation puts dots on the last line even if it removes
    // none.
    if (rect.height() < lines.size() * lineHeight)
        truncateLinesToHeight(lines, metrics, rect.height(), rect.width());
    const int count = lines.size();
    for (int i = 0; i < count; ++i) {
        const QString& line = lines.at(i);
        const double w = widthOf(metrics, line);
        double x;
        if (horizontalAlignment == kAlignLeft || horizontalAlignment == kAlignJustify)
            x = rect.left();
        else if (horizontalAlignment == kAlignRight)
            x = rect.left() + rect.width() - w;
        else
            x = rect.left() + (rect.width() - w) * 0.5;
        // addText takes the baseline, hence the ascent from the top and the descent from the
        // bottom. Two lines of height 20 with ascent 15, centred in a height of 100, get baselines
        // 45 and 65 below the top.
        double y;
        if (verticalAlignment == kAlignTop)
            y = rect.top() + ascent + i * lineHeight;
        else if (verticalAlignment == kAlignBottom)
            y = rect.top() + rect.height() - descent - (count - 1 - i) * lineHeight;
        else
            y = rect.top() + ascent + (rect.height() - count * lineHeight) * 0.5 + i * lineHeight;

        if (horizontalAlignment != kAlignJustify) {
            path.addText(QPointF(x, y), font, line);
            continue;
        }
        const QStringList words = line.split(kBlank, Qt::SkipEmptyParts);
        if (words.size() < 2) {
            path.addText(QPointF(x, y), font, line);
            continue;
        }
        double wordsWidth = 0;
        for (const QString& word : words)
            wordsWidth += widthOf(metrics, word);
        // The words share the leftover evenly: a width of 100 with three words totalling 60 leaves
        // gaps of 20. The caption's last line is stretched too, while a line of one word stays at
        // the left.
        const double gap = (rect.width() - wordsWidth) / (words.size() - 1);
        double wx = rect.left();
        for (const QString& word : words) {
            path.addText(QPointF(wx, y), font, word);
            wx += widthOf(metrics, word) + gap;
        }
    }
}

void drawOutlinedPath(QPainter& painter, const QPainterPath& path, const QColor& fill, const QColor& outline,
                      double outlineWidth)
{
    const QPen oldPen = painter.pen();
    const QBrush oldBrush = painter.brush();
    const QPainter::CompositionMode oldMode = painter.compositionMode();
    // Under SourceOver the transparent pen of the second pass leaves the outline beneath it
    // unchanged.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    QPen pen(outline);
    // The stroke is centred on the glyph's edge, so half of the doubled width falls outside and
    // the fill pass covers the inner half. The product is truncated: 1.25 gives a pen of 2, thus 1
    // outside.
    pen.setWidth(int(outlineWidth * 2));
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(QBrush(outline));
    painter.drawPath(path);

    painter.setPen(QPen(Qt::transparent));
    // A translucent fill shows the outline colour through it, because the first pass filled the
    // glyphs with that colour.
    painter.setBrush(QBrush(fill));
    painter.drawPath(path);

    painter.setPen(oldPen);
    painter.setBrush(oldBrush);
    painter.setCompositionMode(oldMode);
}

void drawOutlinedText(QPainter& painter, const QFont& font, const QColor& fill, const QColor& outline,
                      int horizontalAlignment, int verticalAlignment, double outlineWidth, const QRectF& rect,
                      const QString& text)
{
    QPainterPath path;
    buildTextPath(path, font, horizontalAlignment, verticalAlignment, text, rect);
    drawOutlinedPath(painter, path, fill, outline, outlineWidth);
}

} // namespace vornkit
