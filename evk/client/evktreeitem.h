#pragma once

// A node of an EVKTreeModel: owned children, a value per (column, role), and whether its children
// may still have to be fetched (true until a derived model says otherwise).

#include <QList>
#include <QMap>
#include <QPair>
#include <QVariant>

class EVKTreeItem
{
public:
    explicit EVKTreeItem(EVKTreeItem* parent);
    ~EVKTreeItem();

    EVKTreeItem(const EVKTreeItem&) = delete;
    EVKTreeItem& operator=(const EVKTreeItem&) = delete;

    // Null for a row outside 0 .. childCount() - 1.
    EVKTreeItem* child(int row) const;
    int childCount() const;
    // The row in the parent; 0 without a parent, -1 when the parent does not list this item.
    int childNumber() const;
    // Invalid when nothing is stored.
    QVariant data(int column, int role) const;
    // False for a negative column.
    bool setData(int column, int role, const QVariant& value);
    // False for a position outside 0 .. childCount().
    bool insertChildren(int position, int count, int columns);
    // False unless position .. position + count - 1 are rows.
    bool removeChildren(int position, int count);
    EVKTreeItem* parent() const;

    bool MoreToFetch() const { return theMoreToFetch; }
    void SetMoreToFetch(bool more) { theMoreToFetch = more; }

private:
    QList<EVKTreeItem*> theChildren;
    QMap<QPair<int, int>, QVariant> theValues;
    EVKTreeItem* theParent;
    bool theMoreToFetch;
};
