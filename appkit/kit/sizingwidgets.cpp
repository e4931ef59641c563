#include "appkit/kit/sizingwidgets.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextLayout>

namespace vornkit {

QtAutosizingLineEdit::QtAutosizingLineEdit(QWidget* parent)
    : QtAutosizingLineEdit(QString(), parent)
{
}

QtAutosizingLineEdit::QtAutosizingLineEdit(const QString& contents, QWidget* parent)
    : QLineEdit(contents, parent)
{
}

QSize QtAutosizingLineEdit::sizeHint() const
{
    QString shown = text();
    if (shown.isEmpty())
        shown = placeholderText();
    const int advance = fontMetrics().horizontalAdvance(shown);
    int width = qMax(advance, minimumSizeHint().height()) + sizeHintMargins.left() + sizeHintMargins.right();
    width = qMin(width, maximumSizeHint.width());
    int height = QLineEdit::sizeHint().height() + sizeHintMargins.top() + sizeHintMargins.bottom();
    height = qMin(height, maximumSizeHint.height());
    return QSize(width, height);
}

QtElidedToolButton::QtElidedToolButton(QWidget* parent)
    : QToolButton(parent)
{
}

void QtElidedToolButton::setFullText(const QString& text)
{
    theFullText = text;
    refreshText();
}

QSize QtElidedToolButton::sizeHint() const
{
    QSize hint = QToolButton::sizeHint();
    hint.setWidth(kTextInset);
    return hint;
}

void QtElidedToolButton::resizeEvent(QResizeEvent* event)
{
    QToolButton::resizeEvent(event);
    refreshText();
}

void QtElidedToolButton::refreshText()
{
    setText(fontMetrics().elidedText(theFullText, Qt::ElideRight, width() - kTextInset, 0));
}

QtElidedButton::QtElidedButton(QWidget* parent, Qt::TextElideMode mode)
    : QPushButton(parent)
    , elideMode(mode)
    , lastElideMode(mode)
{
}

void QtElidedButton::setElideMode(Qt::TextElideMode mode)
{
    if (mode == elideMode)
        return;
    elideMode = mode;
    repaint();
}

void QtElidedButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    area.setRight(area.right() - style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, this));
    if (area != lastContentsRect || text() != lastText || elideMode != lastElideMode) {
        lastContentsRect = area;
        lastText = text();
        lastElideMode = elideMode;
        elidedText = fontMetrics().elidedText(text(), elideMode, area.width(), Qt::TextShowMnemonic);
    }
    option.text = elidedText;
    painter.drawControl(QStyle::CE_PushButton, option);
}

QtElidedLabel::QtElidedLabel(const QString& text, QWidget* parent)
    : QFrame(parent)
    , content(text)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    update();
}

void QtElidedLabel::setText(const QString& text)
{
    content = text;
    update();
}

void QtElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    elideMode = mode;
    update();
}

QSize QtElidedLabel::sizeHint() const
{
    const QSize frame = QFrame::sizeHint();
    return QSize(qMax(frame.width(), fontMetrics().horizontalAdvance(content)), frame.height());
}

void QtElidedLabel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QFontMetrics metrics = painter.fontMetrics();
    const int lineSpacing = metrics.lineSpacing();
    QTextLayout layout(content, painter.font());
    layout.beginLayout();
    int y = 0;
    bool didElide = false;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width());
        if (height() >= y + 2 * lineSpacing) {
            line.draw(&painter, QPoint(0, y));
            y += lineSpacing;
            continue;
        }
        const QString rest = content.mid(line.textStart());
        const QString shown = metrics.elidedText(rest, elideMode, width());
        painter.drawText(QPoint(0, y + metrics.ascent()), shown);
        didElide = layout.createLine().isValid();
        break;
    }
    layout.endLayout();
    if (didElide != elided) {
        elided = didElide;
        emit elisionChanged(elided);
    }
}

QtFixedMenuPushButton::QtFixedMenuPushButton(QWidget* parent)
    : QPushButton(parent)
{
}

void QtFixedMenuPushButton::mousePressEvent(QMouseEvent* event)
{
    QMenu* popup = menu();
    if (!popup) {
        QPushButton::mousePressEvent(event);
        return;
    }
    setDown(true);
    event->accept();
    popup->exec(mapToGlobal(QPoint(0, 0)) + QPoint(7, height() - 8));
    setDown(false);
}

} // namespace vornkit
