#include "vorn-gestures/services/qtshorterlistwidget.h"

#include <algorithm>

QSize QtShorterListWidget::sizeHint() const
{
    const int rows = count();
    const int height = rows == 0 ? 0 : std::min(sizeHintForRow(0) * rows, 20);
    return QSize(QListWidget::sizeHint().width(), height);
}
