#pragma once

#include <QMainWindow>

class QPlainTextEdit;

namespace vorngestures {

// The app's log: the lines kept so far and every later one, read-only and monospace, at most
// 1000 blocks; "Clear Log" empties the view only.
class LogWindow : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int kMaxBlocks = 1000;

    LogWindow(QWidget* parent, const QString& initialText);

    QPlainTextEdit* textView() const { return theView; }

public slots:
    void clearLog();

private:
    QPlainTextEdit* theView;
};

} // namespace vorngestures
