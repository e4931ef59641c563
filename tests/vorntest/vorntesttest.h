#pragma once

// Helpers of the test tool's tests: the log window's lines with their colours, how much of a
// stroke a canvas column holds, gesture members, and answering a question box.

#include "vorn-test/logwindow.h"
#include "vorn-test/qtcustomgestureevent.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QList>
#include <QMessageBox>
#include <QPair>
#include <QPushButton>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <cstring>

namespace vorntesttest {

struct LogLine
{
    QString text;
    QColor colour;
};

// Every line of the log window, with the colour it was written in.
inline QList<LogLine> logLines()
{
    QList<LogLine> lines;
    vorntest::LogWindow* window = vorntest::logWindow();
    if (!window)
        return lines;
    for (QTextBlock block = window->view()->document()->begin(); block.isValid(); block = block.next()) {
        if (block.text().isEmpty())
            continue;
        const QColor colour = block.begin().fragment().charFormat().foreground().color();
        lines.append({block.text(), colour});
    }
    return lines;
}

inline QStringList logTexts(int from = 0)
{
    QStringList texts;
    for (const LogLine& line : logLines())
        texts << line.text;
    return texts.mid(from);
}

inline int logCount()
{
    return logLines().size();
}

// How many pixels of paint a column of the canvas holds from top to bottom: the alpha of each
// pixel summed, so an antialiased horizontal line of width w gives about w.
inline double columnCoverage(const QImage& canvas, int x, int fromY, int toY)
{
    double sum = 0;
    for (int y = fromY; y <= toY; ++y)
        sum += canvas.pixelColor(x, y).alphaF();
    return sum;
}

inline vorntest::GestureData gesture(int kind, int phase, int direction = 0, float scale = 0, float rotation = 0,
                                     qint16 x = 0, qint16 y = 0)
{
    vorntest::GestureData data;
    std::memset(&data, 0, sizeof data);
    data.kind = quint8(kind);
    data.code1 = quint8(phase);
    data.direction = quint8(direction);
    data.values[0] = scale;
    data.values[1] = rotation;
    data.points[3].x = x;
    data.points[3].y = y;
    return data;
}

// Runs the application's event loop until something quits it, as the program does; a loop that
// nothing ends within the time returns 7.
inline int runEventLoop(int timeoutMs = 15000)
{
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    watchdog.start(timeoutMs);
    return QCoreApplication::exec();
}

// Clicks the button of the next question box once it is up (from a timer, so also inside its
// own event loop); what the box said goes to title and text when they are given.
inline void answerQuestion(QMessageBox::StandardButton answer, QString* title = nullptr, QString* text = nullptr)
{
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer, title, text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (title)
            *title = box->windowTitle();
        if (text)
            *text = box->text();
        timer->deleteLater();
        box->button(answer)->click();
    });
    timer->start(10);
}

} // namespace vorntesttest
