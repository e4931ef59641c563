#pragma once

// The base of the framework's lazily filled tree models: EVKTreeItem nodes that store any value
// per column and role, every node reporting that it may have children to fetch, and a merge of a
// fetched list of child names into a node that keeps the children still there (with their
// subtrees). A derived model supplies the column count and the fetching; a child's name is its
// value at column 0, role Qt::UserRole.

#include <QAbstractItemModel>
#include <QMap>
#include <QPair>
#include <QPersistentModelIndex>
#include <QStringList>

class EVKTreeItem;

class EVKTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit EVKTreeModel(QObject* parent = nullptr);
    ~EVKTreeModel() override;

    // Only column 0 has children.
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The edit role only.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The index's item; the root for an invalid index.
    EVKTreeItem* getItem(const QModelIndex& index) const;
    // Its child at row, or null.
    EVKTreeItem* getItem(const QModelIndex& index, int row) const;

    // A new empty tree.
    void ResetModel();
    // Afterwards the children of parent carry exactly names, in order (names sorted as ascending
    // says, compared without case); children whose name stays keep their subtrees.
    void FetchedChildren(const QModelIndex& parent, const QStringList& names, bool ascending);

    void EmitOnRefreshed();
    void EmitFetched();

signals:
    void OnRefreshed();
    void Fetched();

protected:
    // Bookkeeping for derived models; the base only empties it.
    QMap<int, QPair<QPersistentModelIndex, bool>> theIndexTable;

private:
    void NewRoot();
    void SetName(const QModelIndex& parent, int row, const QString& name);

    EVKTreeItem* theRoot;
};
