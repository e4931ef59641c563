#pragma once

#include <QObject>

#include <memory>

class QAction;
class QMenu;

// The tray icon's menu: switches touch on and off for every device and starts the console
// windows (each a new agent process with one option word) and the calibration, test and
// annotation tools. Empty until Polish builds it, once.
class MyMenu : public QObject
{
    Q_OBJECT
public:
    explicit MyMenu(QObject* parent = nullptr);
    ~MyMenu() override;

    QMenu* menu() const { return theMenu.get(); }

    void Polish();
    // The Enabled entry's icon from the global setting enabled (unreadable counts as enabled).
    void SetEnabledIcon();

public slots:
    void OnStatus();
    void OnSettings();
    void OnTest();
    void OnAnnotate();
    void OnCalibrate();
    void OnAbout();
    void OnHistory();
    void OnEnabled();
    void OnToolbars();

private:
    QAction* addEntry(const char* icon, const QString& text, void (MyMenu::*slot)());

    std::unique_ptr<QMenu> theMenu;
    QAction* theEnabled = nullptr;
};
