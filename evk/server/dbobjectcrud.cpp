// The building blocks with which a program's database-object command lists, adds, edits, renames
// and deletes the rows of a mode's table. Table names come from theModeTableMap alone; column
// names from a request go in as quoted identifiers, values as quoted literals, keys as integers.

#include "evk/evkcommon/messagedispatcher.h"

#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkparsedargs.h"
#include "evk/evkcommon/evkutils.h"
#include "evk/server/sqlvalues.h"

namespace {
// The prefix of a field argument's name, which only the client gives meaning to.
const int kFieldPrefix = 10;

// Qualified because the list query may join pc_facet, which has id and name columns of its own.
QString column(const QString& table, const QString& name)
{
    return SqlIdentifier(table) + QLatin1Char('.') + SqlIdentifier(name);
}

// Splits the semicolon-separated list. Empty parts are dropped, so a trailing semicolon does no
// harm, and so is any name that contains "simple_l".
std::vector<QString> fieldNames(const QString& fields)
{
    std::vector<QString> names;
    for (const QString& field : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!field.contains(QLatin1String("simple_l")))
            names.push_back(field);
    }
    return names;
}
}

QString MessageDispatcher::ModeTable() const
{
    // An unknown mode gives an empty table name, not an error.
    const auto found = theModeTableMap.find(theArgs.NamedScalar(QStringLiteral("mode"), false));
    return found == theModeTableMap.end() ? QString() : found->second;
}

// Pairs of column name and value for an insert or update. The value is looked up under the full
// argument name, and the column is what follows the ten-character prefix: "simple_no_name" gives
// "name".
std::vector<std::pair<QString, QString>> MessageDispatcher::FieldValues(bool withParent) const
{
    std::vector<QString> names = fieldNames(theArgs.NamedScalar(QStringLiteral("fields"), false));
    const QString parent = withParent ? theArgs.NamedScalar(QStringLiteral("simple_parent_field"), true) : QString();
    // "simple_no_" is exactly kFieldPrefix long, so the loop below strips it again. The parent's
    // value therefore comes from the argument "simple_no_" plus the field, not from
    // simple_parent_id.
    if (!parent.isEmpty())
        names.push_back(QStringLiteral("simple_no_") + parent);
    std::vector<std::pair<QString, QString>> values;
    for (const QString& name : names)
        values.push_back({name.mid(kFieldPrefix), theArgs.NamedScalar(name, false)});
    return values;
}

// Lists the mode's rows in two requests: the first learns the table's columns, the second is built
// from them, so a new column appears in the list without a change here.
void MessageDispatcher::DBObjectCmd_simple_crud_load(bool ascending)
{
    const QString table = ModeTable();
    const QString parentField = theArgs.NamedScalar(QStringLiteral("simple_parent_field"), true);
    const QString parentId = theArgs.NamedScalar(QStringLiteral("simple_parent_id"), true);
    const QString parentType = theArgs.NamedScalar(QStringLiteral("simple_parent_type"), true);

    // The condition matches no row; the request is made for the "column" items of its result.
    DatabaseRequest(QStringLiteral("select * from ") + SqlIdentifier(table) + QStringLiteral(" where 1 = 2"),
                    eNoTransaction);
    std::vector<QString> columns;
    EVKArgs::NamedArg(SQLResult(), QStringLiteral("column"), columns);

    // The id and name go out under fixed aliases, whatever the table, and again under their own
    // names in the loop below.
    QStringList select = {column(table, QStringLiteral("id")) + QStringLiteral(" as simple_object_id"),
                          column(table, QStringLiteral("name")) + QStringLiteral(" as simple_name")};
    QStringList joins;
    for (const QString& name : columns)
        select << column(table, name);
    select << Quote(TypeForTable(table)) + QStringLiteral(" as simple_object_type");
    // Each facet reference also yields the facet's name. For id_pc_facet_colour, mid(12) leaves
    // "colour", pc_facet is joined as pc_facet_colour and its name is selected as "colour". The
    // alias per column lets one table be joined several times, and the left join keeps rows that
    // have no facet.
    for (const QString& name : columns) {
        if (!name.startsWith(QLatin1String("id_pc_facet_")))
            continue;
        const QString rest = name.mid(12);
        const QString alias = QStringLiteral("pc_facet_") + rest;
        select << column(alias, QStringLiteral("name")) + QStringLiteral(" as ") + SqlIdentifier(rest);
        joins << QStringLiteral("left join pc_facet as ") + SqlIdentifier(alias) + QStringLiteral(" on ")
                     + column(alias, QStringLiteral("id")) + QStringLiteral(" = ") + column(table, name);
    }
    // The id of one note attached to the row, or 0 when there is none. The limit keeps the
    // subquery to a single value; with several notes, which one is not defined.
    if (table.startsWith(QLatin1String("qm_")))
        select << QStringLiteral("coalesce((select qm_note.id from qm_note where qm_note.id_foreign_key = ")
                      + column(table, QStringLiteral("id")) + QStringLiteral(" and qm_note.table_name = ") + Quote(table)
                      + QStringLiteral(" limit 1), 0) as id_any_qm_note");

    MakeSQLL(QStringLiteral("select ") + select.join(QStringLiteral(",\n")));
    MakeSQLL(QStringLiteral("from ") + SqlIdentifier(table));
    for (const QString& join : joins)
        MakeSQLL(join);
    // Without a parent field the whole table is listed.
    if (!parentField.isEmpty())
        MakeSQLL(QStringLiteral("where ") + column(table, parentField) + QStringLiteral(" ="), SqlInteger(parentId));
    // Processes keep their sequence order, and 'ascending' has no effect on them.
    if (theArgs.NamedScalar(QStringLiteral("mode"), false) == QLatin1String("processes"))
        MakeSQLL(QStringLiteral("order by ") + column(table, QStringLiteral("sequence_number")) + QStringLiteral(" asc"));
    else
        MakeSQLL(QStringLiteral("order by ") + column(table, QStringLiteral("name")) + QStringLiteral(" COLLATE NOCASE ")
                 + (ascending ? QStringLiteral("asc") : QStringLiteral("desc")));
    DatabaseRequest(eNoTransaction);
    Reply(QStringLiteral("simple_parent_field"), parentField);
    Reply(QStringLiteral("simple_parent_id"), parentId);
    Reply(QStringLiteral("simple_parent_type"), parentType);
}

void MessageDispatcher::DBObjectCmd_simplerename_load()
{
    DBObjectCmd_simple_crud_load(true);
}

// Inserts a row from the request's fields and the parent column, which ties the new row to its
// parent.
void MessageDispatcher::DBObjectCmd_simpleadd_update()
{
    const QString table = ModeTable();
    MakeSQLInsert(SqlIdentifier(table));
    for (const auto& field : FieldValues(true))
        MakeSQLInsertQ(SqlIdentifier(field.first), field.second);
    MakeSQLInsertEnd();
    // Inside an open transaction the insert passes eInTransaction, where rename and delete pass
    // eCommitTransaction.
    DatabaseRequest(TransactionStarted() ? eInTransaction : eNoTransaction);
}

void MessageDispatcher::EVKDBObjectCmd_simple_edit_load()
{
    MakeSQLL(QStringLiteral("select * from ") + SqlIdentifier(ModeTable()) + QStringLiteral(" where id ="),
             SqlInteger(theArgs.NamedScalar(QStringLiteral("simple_object_id"), false)));
    DatabaseRequest(eNoTransaction);
}

// Updates the listed fields of one row. The parent column is left out, so the row stays under its
// parent unless the field list itself names that column.
void MessageDispatcher::EVKDBObjectCmd_simple_edit_update()
{
    const QString id = theArgs.NamedScalar(QStringLiteral("simple_object_id"), false);
    const QString table = ModeTable();
    MakeSQLUpdate(SqlIdentifier(table), QStringLiteral("id = ") + SqlInteger(id));
    for (const auto& field : FieldValues(false))
        MakeSQLUpdateQ(SqlIdentifier(field.first), field.second);
    MakeSQLUpdateEnd();
    DatabaseRequest(eBeginTransaction);
}

// Changes only the name column; the new text comes from simple_tr_text and the field list is not
// read.
void MessageDispatcher::DBObjectCmd_simplerename_update()
{
    const QString id = theArgs.NamedScalar(QStringLiteral("simple_object_id"), false);
    const QString table = ModeTable();
    const QString name = theArgs.NamedScalar(QStringLiteral("simple_tr_text"), false);
    MakeSQLUpdate(SqlIdentifier(table), QStringLiteral("id = ") + SqlInteger(id));
    MakeSQLUpdateQ(QStringLiteral("name"), name);
    MakeSQLUpdateEnd();
    DatabaseRequest(TransactionStarted() ? eCommitTransaction : eNoTransaction);
}

// Deletes one row together with the costs that hang on it. Checks and dependent deletes come
// first, the row itself last, because its request is the one that commits an open transaction.
void MessageDispatcher::DBObjectCmd_simple_crud_delete()
{
    const QString id = theArgs.NamedScalar(QStringLiteral("simple_object_id"), false);
    theArgs.NamedScalar(QStringLiteral("mode"), false);
    // Types 2, 3 and 8 fix the table whatever the mode says: 8 deletes from qm_bom. Any other
    // value, including text that is no number (toInt gives 0), falls back to the mode's table.
    const int type = theArgs.NamedScalar(QStringLiteral("simple_object_type"), false).toInt();
    QString table;
    if (type == 2)
        table = QStringLiteral("qm_job");
    else if (type == 3)
        table = QStringLiteral("qm_cost_category");
    else if (type == 8)
        table = QStringLiteral("qm_bom");
    else
        table = ModeTable();

    DBObjectCmd_simple_crud_delete_specialisation(table);
    // Throws when the facet is in use, before the delete of the row below.
    if (table == QLatin1String("pc_facet_type"))
        RefuseUsedFacet(id);
    // The costs go while the process rows still exist, since an operation's processes are found
    // through them. For id 7 the condition is "= 7" for a process, or "in (select id ... = 7)" for
    // an operation.
    if (table == QLatin1String("qm_manufacturing_process"))
        DeleteCostsOfProcesses(QStringLiteral("= ") + SqlInteger(id));
    else if (table == QLatin1String("qm_manufacturing_operation"))
        DeleteCostsOfProcesses(QStringLiteral("in (select id from qm_manufacturing_process where "
                                              "id_qm_manufacturing_operation = ")
                               + SqlInteger(id) + QLatin1Char(')'));

    MakeSQLL(QStringLiteral("delete from ") + SqlIdentifier(table) + QStringLiteral(" where id ="), SqlInteger(id));
    DatabaseRequest(TransactionStarted() ? eCommitTransaction : eNoTransaction);
}

// A facet type whose name is a column of pc_part stays while an attribute uses it.
void MessageDispatcher::RefuseUsedFacet(const QString& id)
{
    MakeSQLL(QStringLiteral("select name from pc_facet_type where id ="), SqlInteger(id));
    DatabaseRequest(eNoTransaction);
    const QString name = NamedScalarArgFromVector(QStringLiteral("name"));
    // Again a query without rows, made for the column names of pc_part.
    DatabaseRequest(QStringLiteral("select * from pc_part where 1 = 2"), eNoTransaction);
    std::vector<QString> columns;
    EVKArgs::NamedArg(SQLResult(), QStringLiteral("column"), columns);
    // "Surface Finish" becomes "surface_finish", the form in which a column would carry it.
    QString asColumn = name.toLower();
    asColumn.replace(QLatin1Char(' '), QLatin1Char('_'));
    bool isColumn = false;
    // evknocase is an ordering, so two names are equal when neither comes before the other.
    for (const QString& candidate : columns)
        isColumn |= !evknocase()(candidate, asColumn) && !evknocase()(asColumn, candidate);
    // A facet type that matches no column is let through without a look at the attributes.
    if (!isColumn)
        return;
    // Attributes are searched by the name as stored, not by its column form.
    MakeSQLQ(QStringLiteral("select name from pc_attribute where facet_name = "), name);
    if (DatabaseRequest(eNoTransaction) > 0)
        _EVKThrow(QString::fromUtf8(::tr("Can't delete a used facet, used in attribute %1"))
                      .arg(NamedScalarArgFromVector(QStringLiteral("name"))),
                  __FILE__, __LINE__);
}

// The cost entries and cost categories of the processes whose id matches the condition.
void MessageDispatcher::DeleteCostsOfProcesses(const QString& processCondition)
{
    // Both statements share this tail, so they cover the same categories. The condition is pasted
    // in as SQL: callers must build it from SqlInteger values, as the delete command does.
    const QString categories = QStringLiteral("from qm_cost_category where id_qm_manufacturing_process ") + processCondition;
    // Entries first: they are found through the categories, which the second statement removes.
    DatabaseRequest(QStringLiteral("delete from qm_cost_entry where id in (select id_qm_cost_entry ") + categories
                        + QLatin1Char(')'),
                    eInTransaction);
    DatabaseRequest(QStringLiteral("delete ") + categories, eInTransaction);
}
