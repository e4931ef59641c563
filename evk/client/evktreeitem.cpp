/*
 * Keeps a tree of nodes in which a parent owns its children: insertChildren creates them,
 * removeChildren and the destructor delete them, and values sit in a map keyed by column and role.
 */
#include "evk/client/evktreeitem.h"

EVKTreeItem::EVKTreeItem(EVKTreeItem* parent)
    : theParent(parent)
    , theMoreToFetch(true)
{
}

EVKTreeItem::~EVKTreeItem()
{
    qDeleteAll(theChildren);
}

EVKTreeItem* EVKTreeItem::child(int row) const
{
    return row >= 0 && row < theChildren.size() ? theChildren.at(row) : nullptr;
}

int EVKTreeItem::childCount() const
{
    return theChildren.size();
}

int EVKTreeItem::childNumber() const
{
    return theParent ? theParent->theChildren.indexOf(const_cast<EVKTreeItem*>(this)) : 0;
}

QVariant EVKTreeItem::data(int column, int role) const
{
    return theValues.value(qMakePair(column, role));
}

bool EVKTreeItem::setData(int column, int role, const QVariant& value)
{
    if (column < 0)
        return false;
    theValues.insert(qMakePair(column, role), value);
    return true;
}

bool EVKTreeItem::insertChildren(int position, int count, int)
{
    if (position < 0 || position > theChildren.size())
        return false;
    // Each new item goes in at the same position and pushes the previous one down; all are empty,
    // so their order does not matter.
    for (int i = 0; i < count; ++i)
        theChildren.insert(position, new EVKTreeItem(this));
    return true;
}

bool EVKTreeItem::removeChildren(int position, int count)
{
    if (position < 0 || position + count > theChildren.size())
        return false;
    // takeAt closes the gap, so position names the next child each time: removing 2 at 1 from a,
    // b, c, d leaves a, d.
    for (int i = 0; i < count; ++i)
        delete theChildren.takeAt(position);
    return true;
}

EVKTreeItem* EVKTreeItem::parent() const
{
    return theParent;
}
