#include "appkit/kit/qtshorterlistwidget.h"

namespace vornkit {

QtShorterListWidget::QtShorterListWidget(QWidget* parent)
    : QListWidget(parent)
{
}

QSize QtShorterListWidget::sizeHint() const
{
    const int width = QAbstractScrollArea::sizeHint().width();
    if (count() == 0)
        return QSize(width, 0);
    return QSize(width, qMin(kMaximumHeight, sizeHintForRow(0) * count()));
}

} // namespace vornkit
