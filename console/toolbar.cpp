#include "console/toolbar.h"

#include "console/agentsettings.h"

#include "ui_toolbar.h"

#include <QPainter>

Toolbar::Toolbar(QWidget* parent)
    : QFrame(parent)
    , ui(new Ui::Toolbar)
{
    ui->setupUi(this);
}

Toolbar::~Toolbar() = default;

void Toolbar::Setup(unsigned char aDevice, int toolbar)
{
    device = aDevice;
    toolbarIndex = toolbar;
    repaint();
}

void Toolbar::SetTouching(int column, int row, bool touching)
{
    if (touching)
        touchedCells.insert({column, row});
    else
        touchedCells.erase({column, row});
    repaint();
}

void Toolbar::paintEvent(QPaintEvent* event)
{
    const QByteArray prefix = "toolbar." + QByteArray::number(toolbarIndex);
    const int columns = AgentSettings::integer(device, (prefix + ".columns").constData());
    const int rows = AgentSettings::integer(device, (prefix + ".rows").constData());
    QFrame::paintEvent(event);
    // Without a cell size there is no grid to draw, and no place for a touched cell.
    if (columns < 1 || rows < 1)
        return;

    QPainter painter(this);
    painter.setPen(QPen(Qt::lightGray, 2));
    const QBrush khaki{QColor(QStringLiteral("khaki"))};
    const float width = float(this->width());
    const float height = float(this->height());
    const float cellW = width / float(columns);
    const float cellH = height / float(rows);
    for (int i = 1; i < columns; ++i) {
        const int x = int(float(i) * cellW);
        painter.drawLine(x, 0, x, int(height));
    }
    for (int i = 1; i < rows; ++i) {
        const int y = int(float(i) * cellH);
        painter.drawLine(0, y, int(width), y);
    }
    for (const auto& cell : touchedCells) {
        const float column = float(cell.first);
        const float row = float(cell.second);
        const QPoint topLeft(int(column * cellW + 1.0f), int(row * cellH + 1.0f));
        const QPoint bottomRight(int((column + 1.0f) * cellW - 2.0f), int((row + 1.0f) * cellH - 1.0f));
        painter.fillRect(QRect(topLeft, bottomRight), khaki);
    }
}
