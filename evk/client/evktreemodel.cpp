/*
 * Presents a tree of EVKTreeItem nodes as a Qt item model: an index carries its node in
 * internalPointer, and the invalid index stands for theRoot. getItem turns an index back into its
 * node, which the row and data methods then work on. FetchedChildren merges a new name list into
 * the existing rows through removeRows, insertRows and SetName, so that attached views and
 * persistent indexes follow the changes. Indexes hold raw pointers, so nodes may be deleted only
 * between the matching begin and end calls.
 */
#include "evk/client/evktreemodel.h"

#include "evk/client/evktreeitem.h"

#include <QSet>

namespace {
const int kNameRole = Qt::UserRole;

// Names compare lower-cased.
QString nocase(const QString& name)
{
    return name.toLower();
}
}

EVKTreeModel::EVKTreeModel(QObject* parent)
    : QAbstractItemModel(parent)
    , theRoot(nullptr)
{
    NewRoot();
}

EVKTreeModel::~EVKTreeModel()
{
    delete theRoot;
}

void EVKTreeModel::NewRoot()
{
    theRoot = new EVKTreeItem(nullptr);
    theRoot->setData(0, Qt::DisplayRole, QStringLiteral("/"));
}

EVKTreeItem* EVKTreeModel::getItem(const QModelIndex& index) const
{
    if (index.isValid()) {
        if (EVKTreeItem* item = static_cast<EVKTreeItem*>(index.internalPointer()))
            return item;
    }
    return theRoot;
}

EVKTreeItem* EVKTreeModel::getItem(const QModelIndex& index, int row) const
{
    return getItem(index)->child(row);
}

QModelIndex EVKTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    // The column must be one of the model's as well, or views would ask for indexes that are not.
    if (parent.isValid() && parent.column() != 0)
        return QModelIndex();
    if (column < 0 || column >= columnCount(parent))
        return QModelIndex();
    EVKTreeItem* child = getItem(parent)->child(row);
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex EVKTreeModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    EVKTreeItem* parentItem = getItem(index)->parent();
    // The root has no index of its own, so a top-level item reports an invalid parent.
    if (!parentItem || parentItem == theRoot)
        return QModelIndex();
    return createIndex(parentItem->childNumber(), 0, parentItem);
}

int EVKTreeModel::rowCount(const QModelIndex& parent) const
{
    // Only column 0 has children (index() gives none for another column).
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return getItem(parent)->childCount();
}

QVariant EVKTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    EVKTreeItem* item = static_cast<EVKTreeItem*>(index.internalPointer());
    return item ? item->data(index.column(), role) : QVariant();
}

bool EVKTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole)
        return false;
    // An invalid index resolves to the root but has column -1, which EVKTreeItem refuses, so the
    // root's values stay as they are.
    if (!getItem(index)->setData(index.column(), Qt::EditRole, value))
        return false;
    emit dataChanged(index, index);
    return true;
}

bool EVKTreeModel::insertRows(int row, int count, const QModelIndex& parent)
{
    EVKTreeItem* item = getItem(parent);
    if (count <= 0 || row < 0 || row > item->childCount())
        return false;
    // The range is checked beforehand so that the announced change really happens; the last row is
    // inclusive, so 2 rows at 3 are announced as 3 to 4.
    beginInsertRows(parent, row, row + count - 1);
    const bool inserted = item->insertChildren(row, count, columnCount(QModelIndex()));
    endInsertRows();
    return inserted;
}

bool EVKTreeModel::removeRows(int row, int count, const QModelIndex& parent)
{
    EVKTreeItem* item = getItem(parent);
    if (count <= 0 || row < 0 || row + count > item->childCount())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    const bool removed = item->removeChildren(row, count);
    endRemoveRows();
    return removed;
}

bool EVKTreeModel::canFetchMore(const QModelIndex& parent) const
{
    return getItem(parent)->MoreToFetch();
}

Qt::ItemFlags EVKTreeModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? QAbstractItemModel::flags(index) : Qt::NoItemFlags;
}

void EVKTreeModel::ResetModel()
{
    // Opened before the old root is deleted, as existing indexes point into that tree;
    // endResetModel invalidates the persistent ones once the new root is in place.
    beginResetModel();
    theIndexTable.clear();
    delete theRoot;
    NewRoot();
    endResetModel();
}

void EVKTreeModel::SetName(const QModelIndex& parent, int row, const QString& name)
{
    getItem(parent, row)->setData(0, kNameRole, name);
    const QModelIndex changed = index(row, 0, parent);
    emit dataChanged(changed, changed, {kNameRole});
}

void EVKTreeModel::FetchedChildren(const QModelIndex& parent, const QStringList& names, bool ascending)
{
    QSet<QString> wanted;
    for (const QString& name : names)
        wanted.insert(nocase(name));
    EVKTreeItem* item = getItem(parent);
    // The row advances only past a kept child; after a removal the next child has moved into the
    // same row.
    for (int row = 0; row < item->childCount();) {
        if (wanted.contains(nocase(item->child(row)->data(0, kNameRole).toString())))
            ++row;
        else
            removeRows(row, 1, parent);
    }

    // Trace with ascending names a, b, d and children a, c, d: the loop above has removed c, row 0
    // matches a, b sorts before d so a row is inserted at 1, and d then matches row 2 with its
    // subtree kept.
    int row = 0;
    int k = 0;
    for (; k < names.size() && row < item->childCount(); ++k, ++row) {
        const QString name = nocase(names.at(k));
        const QString child = nocase(item->child(row)->data(0, kNameRole).toString());
        if (ascending ? name < child : child < name)
            insertRows(row, 1, parent);
        // Written for a matching child too, so a name that differs only in letter case, such as
        // Abc against abc, takes the fetched spelling.
        SetName(parent, row, names.at(k));
    }
    for (; k < names.size(); ++k) {
        const int end = item->childCount();
        insertRows(end, 1, parent);
        SetName(parent, end, names.at(k));
    }
}

void EVKTreeModel::EmitOnRefreshed()
{
    emit OnRefreshed();
}

void EVKTreeModel::EmitFetched()
{
    emit Fetched();
}
