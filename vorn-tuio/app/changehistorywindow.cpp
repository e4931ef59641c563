#include "vorn-tuio/app/changehistorywindow.h"

#include <QTextEdit>
#include <QVBoxLayout>

namespace vorntuio {

ChangeHistoryWindow::ChangeHistoryWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("VORN TUIO Change History"));
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralwidget"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* text = new QTextEdit(central);
    text->setObjectName(QStringLiteral("textEdit"));
    text->setReadOnly(true);
    layout->addWidget(text);
    setCentralWidget(central);
    resize(453, 361);
}

} // namespace vorntuio
