#pragma once

// Controls that size themselves by their text, show their text elided to their width, or open
// their menu at a fixed place. All measure in the widget's own font.

#include <QFrame>
#include <QLineEdit>
#include <QMargins>
#include <QPushButton>
#include <QToolButton>

namespace vornkit {

// A line edit whose size hint follows its text (or its placeholder while empty), within margins
// and a maximum.
class QtAutosizingLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit QtAutosizingLineEdit(QWidget* parent = nullptr);
    QtAutosizingLineEdit(const QString& contents, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    void setSizeHintMargins(const QMargins& margins) { sizeHintMargins = margins; }
    void setMaximumSizeHint(const QSize& size) { maximumSizeHint = size; }

private:
    QMargins sizeHintMargins;
    QSize maximumSizeHint{2147483647, 2147483647};
};

// Shows its full text elided at the right to its width less 16 pixels; a layout may make it as
// narrow as it likes.
class QtElidedToolButton : public QToolButton
{
    Q_OBJECT
public:
    explicit QtElidedToolButton(QWidget* parent = nullptr);
    void setFullText(const QString& text);
    QString fullText() const { return theFullText; }
    QSize sizeHint() const override;
    static constexpr int kTextInset = 16;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshText();

    QString theFullText;
};

// Draws its text elided to its contents rectangle (less the menu indicator's width).
class QtElidedButton : public QPushButton
{
    Q_OBJECT
public:
    explicit QtElidedButton(QWidget* parent = nullptr, Qt::TextElideMode mode = Qt::ElideRight);
    void setElideMode(Qt::TextElideMode mode);
    // The text as last drawn.
    QString shownText() const { return elidedText; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString lastText;
    QRect lastContentsRect;
    QString elidedText;
    Qt::TextElideMode elideMode;
    Qt::TextElideMode lastElideMode;
};

// A multi-line label that elides its last visible line and says whether it had to.
class QtElidedLabel : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(bool isElided READ isElided)
public:
    explicit QtElidedLabel(const QString& text = QString(), QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return content; }
    void setElideMode(Qt::TextElideMode mode);
    bool isElided() const { return elided; }
    QSize sizeHint() const override;

signals:
    void elisionChanged(bool elided);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool elided = false;
    QString content;
    Qt::TextElideMode elideMode = Qt::ElideRight;
};

// Opens its menu with the top-left corner 7 pixels right of its own and 8 pixels above its
// bottom edge.
class QtFixedMenuPushButton : public QPushButton
{
    Q_OBJECT
public:
    explicit QtFixedMenuPushButton(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace vornkit
