#pragma once

#include <QMainWindow>

namespace vorngestures {

// The base of the gestures app's preferences windows: every control writes its preference at once
// and announces settingsChanged(); the controller re-applies the settings and calls
// refreshSettings, which reloads the controls. Closing announces closing().
class SettingsWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit SettingsWindow(QWidget* parent = nullptr);

signals:
    void closing();
    void settingsChanged();

public slots:
    virtual void refreshSettings() = 0;
};

} // namespace vorngestures
