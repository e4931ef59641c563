#pragma once

#include <QListWidget>

namespace vornkit {

// A list whose height hint is its rows' height (the first row's times the count), at most 20
// pixels, and 0 while empty.
class QtShorterListWidget : public QListWidget
{
    Q_OBJECT
public:
    explicit QtShorterListWidget(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    static constexpr int kMaximumHeight = 20;
};

} // namespace vornkit
