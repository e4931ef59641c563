#pragma once

#include <QFrame>

#include <memory>
#include <set>
#include <utility>

namespace Ui {
class Toolbar;
}

// The preview of one toolbar of one device: a grid of its columns by its rows, read from the
// driver's settings at each paint, with the cells that fingers hold filled in khaki.
class Toolbar : public QFrame
{
    Q_OBJECT
public:
    explicit Toolbar(QWidget* parent);
    ~Toolbar() override;

    // Shows toolbar index of the device; the touched cells stay as they are.
    void Setup(unsigned char device, int toolbar);
    // Marks the cell (column, row) as touched or no longer touched; repaints either way.
    void SetTouching(int column, int row, bool touching);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<Ui::Toolbar> ui;
    unsigned char device = 0;
    int toolbarIndex = 0;
    std::set<std::pair<int, int>> touchedCells;
};
