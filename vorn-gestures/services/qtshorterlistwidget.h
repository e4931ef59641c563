#pragma once

#include <QListWidget>

// A list that asks for little height (at most 20 pixels; 0 without rows), so the form it sits in
// grows it only as needed.
class QtShorterListWidget : public QListWidget
{
    Q_OBJECT
public:
    using QListWidget::QListWidget;
    QSize sizeHint() const override;
};
