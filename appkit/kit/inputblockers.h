#pragma once

#include <QObject>

namespace vornkit {

// Keeps wheel events from the watched widget: they are marked ignored and go to its parent.
class ScrollWheelDisabler : public QObject
{
    Q_OBJECT
public:
    explicit ScrollWheelDisabler(QObject* parent = nullptr);
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Keeps the Tab key (presses and releases; not Shift+Tab) from the watched widget.
class TabKeyDisabler : public QObject
{
    Q_OBJECT
public:
    explicit TabKeyDisabler(QObject* parent = nullptr);
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace vornkit
