/*
 * Builds the log window around one read-only text view with a clear button below it. The
 * constructor shows the text gathered so far; later lines have to come from code that reaches the
 * view through textView().
 */
#include "vorn-gestures/app/logwindow.h"

#include <QFont>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorngestures {

LogWindow::LogWindow(QWidget* parent, const QString& initialText)
    : QMainWindow(parent)
    , theView(new QPlainTextEdit)
{
    setWindowFlag(Qt::WindowFullscreenButtonHint, false);
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(theView);
    auto* row = new QHBoxLayout;
    auto* clearButton = new QPushButton(tr("Clear Log"));
    row->addWidget(clearButton);
    row->addStretch();
    layout->addLayout(row);
    setCentralWidget(central);

    QFont font(QStringLiteral("Monospace"));
    font.setPointSize(QFont().pointSize() - 1);
    font.setStyleHint(QFont::TypeWriter);
    theView->setFont(font);
    theView->setReadOnly(true);

    QString text = initialText;
    // A final newline would show as an empty last block: "a\nb\n" makes three blocks, "a\nb" two.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    theView->setPlainText(text);
    // Qt drops blocks from the top when the limit is exceeded, so the newest lines stay.
    theView->setMaximumBlockCount(kMaxBlocks);

    resize(640, 480);
    setWindowTitle(tr("VORN Gestures Log"));
    connect(clearButton, &QPushButton::clicked, this, &LogWindow::clearLog);
}

void LogWindow::clearLog()
{
    theView->clear();
}

} // namespace vorngestures
