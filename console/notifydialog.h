#pragma once

#include <QDialog>
#include <QTimer>

#include <memory>

namespace Ui {
class NotifyDialog;
}

// The popup of the driver's status messages: a black panel that slides in at the top right of
// the primary display, stays 5 s and closes. At most one is on screen; a new message replaces it.
class NotifyDialog : public QDialog
{
    Q_OBJECT
public:
    explicit NotifyDialog(const QString& text);
    ~NotifyDialog() override;

    // Shows the text unless its level is below the global minimum_notify_level (levels of 2 and
    // up always show).
    static void ShowMessage(const QString& text, int level);
    // The popup on screen, or null.
    static NotifyDialog* current();

    // How long the panel stays once in, in ms (5000); tests shorten it.
    static int stayMs;

public slots:
    void OnTimeout();
    void OnClose();

private:
    std::unique_ptr<Ui::NotifyDialog> theForm;
    QTimer theTimer;
};
