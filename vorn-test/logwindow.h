#pragma once

#include <QColor>
#include <QMainWindow>
#include <QString>

#include <memory>

class QTextEdit;
class Ui_LogWindow;

namespace vorntest {

// "VORN Touch Log": one coloured line per contact event, switch change and gesture record. One
// window per process, made the first time it is shown; closing it only hides it, and it keeps
// recording while hidden.
class LogWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit LogWindow(QWidget* parent = nullptr);
    ~LogWindow() override;

    // Appends the line in the colour; a movement line only while "Log movement" is checked.
    void appendLine(const QString& text, bool movement, const QColor& colour);
    QTextEdit* view() const;
    bool logsMovement() const;

public slots:
    void clearLog();

private:
    std::unique_ptr<Ui_LogWindow> ui;
};

// The process's log window; null until it is first shown.
LogWindow* logWindow();

// Creates the window with the parent when there is none yet, then shows and raises it. From
// another thread the same is queued to the main thread.
void showLogWindow(QWidget* parent);
// Appends one line: at once in the main thread, queued from any other (queued lines keep their
// order among themselves). Dropped while no window exists.
void displayInLogWindow(const QString& text, bool movement, const QColor& colour);
// "TUIO" for -1, else "VORN device <n>": the source at the start of each line.
QString deviceLogLabel(int device);

} // namespace vorntest
