#include "evk/server/sqlvalues.h"

#include <QRegularExpression>

QString SqlInteger(const QString& text)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    return decimal.match(text).hasMatch() && ok ? QString::number(value) : QStringLiteral("NULL");
}

QString SqlIdentifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
