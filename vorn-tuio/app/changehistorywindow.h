#pragma once

#include <QMainWindow>

namespace vorntuio {

// The window of the app's change history, opened from the tray menu: a read-only text editor
// ("textEdit") that is all the window holds.
class ChangeHistoryWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit ChangeHistoryWindow(QWidget* parent = nullptr);
};

} // namespace vorntuio
