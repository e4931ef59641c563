/*
 * Keeps the process's one log window and lets other threads write to it. The free functions that
 * show the window or add a line call themselves again in the main thread when started elsewhere,
 * then work through a guarded pointer, which is null before the first show and after the window is
 * destroyed.
 */
#include "vorn-test/logwindow.h"

#include "vorn-test/testutilities.h"
#include "ui_logwindow.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTextCursor>
#include <QThread>

namespace vorntest {

namespace {
QPointer<LogWindow> theLogWindow;

bool inMainThread()
{
    // False as well while there is no application object.
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

QFont logFont()
{
    QFont font(QStringLiteral("Monospace"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(font.pointSize() - 1);
    font.setWeight(QFont::Bold);
    return font;
}
} // namespace

LogWindow::LogWindow(QWidget* parent) : QMainWindow(parent), ui(new Ui_LogWindow)
{
    ui->setupUi(this);
    ui->logView->setFont(logFont());
    connect(ui->clearLogButton, &QPushButton::clicked, this, &LogWindow::clearLog);
    connect(ui->closeButton, &QPushButton::clicked, this, &LogWindow::close);
}

LogWindow::~LogWindow() = default;

void LogWindow::appendLine(const QString& text, bool movement, const QColor& colour)
{
    // The box is read when the line arrives; a movement line skipped now does not appear when the
    // box is checked later.
    if (movement && !logsMovement())
        return;
    // Affects only text added from here on, so earlier lines keep their colours.
    ui->logView->setTextColor(colour);
    ui->logView->append(text);
    ui->logView->moveCursor(QTextCursor::End);
}

QTextEdit* LogWindow::view() const
{
    return ui->logView;
}

bool LogWindow::logsMovement() const
{
    return ui->logMovementCheckBox->isChecked();
}

void LogWindow::clearLog()
{
    ui->logView->clear();
}

LogWindow* logWindow()
{
    return theLogWindow.data();
}

void showLogWindow(QWidget* parent)
{
    if (!inMainThread()) {
        // The parent may be destroyed before the queued call runs; the window is then made without
        // one.
        QPointer<QWidget> guarded(parent);
        executeInMainThread([guarded] { showLogWindow(guarded.data()); });
        return;
    }
    if (!theLogWindow)
        theLogWindow = new LogWindow(parent);
    theLogWindow->show();
    theLogWindow->raise();
}

void displayInLogWindow(const QString& text, bool movement, const QColor& colour)
{
    if (!inMainThread()) {
        // Captured by value, since the caller's text and colour may be gone when this runs.
        executeInMainThread([text, movement, colour] { displayInLogWindow(text, movement, colour); });
        return;
    }
    if (theLogWindow)
        theLogWindow->appendLine(text, movement, colour);
}

QString deviceLogLabel(int device)
{
    if (device == -1)
        return QCoreApplication::translate("LogWindow", "TUIO");
    return QCoreApplication::translate("LogWindow", "VORN device %1").arg(device);
}

} // namespace vorntest
