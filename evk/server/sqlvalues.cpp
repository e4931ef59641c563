#include "evk/server/sqlvalues.h"

#include "evk/evkcommon/evksql.h"

QString SqlInteger(const QString& text)
{
    qlonglong value = 0;
    return EVKSql::ParseId(text, value) ? QString::number(value) : QStringLiteral("NULL");
}

QString SqlIdentifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
