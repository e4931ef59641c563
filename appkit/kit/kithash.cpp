#include "appkit/kit/kithash.h"

#include <QBitArray>
#include <QByteArray>
#include <QDateTime>
#include <QDebug>
#include <QHash>
#include <QSize>
#include <QSizeF>
#include <QUrl>

namespace vornkit {

uint qHash(const QPoint& point, uint)
{
    return uint(point.x()) ^ uint(point.y());
}

uint qHash(const QStringList& list, uint seed)
{
    if (list.isEmpty())
        return 0;
    uint hash = 0;
    for (const QString& text : list)
        hash ^= ::qHash(text, seed);
    return hash;
}

namespace {

// Types with a natural hash that this kit has no use for.
bool isKnownUnsupported(int type)
{
    switch (type) {
    case QMetaType::QVariantMap:
    case QMetaType::QVariantList:
    case QMetaType::QBitArray:
    case QMetaType::QRect:
    case QMetaType::QRectF:
    case QMetaType::QLine:
    case QMetaType::QLineF:
    case QMetaType::QPoint:
    case QMetaType::QPointF:
    case QMetaType::User:
        return true;
    default:
        return false;
    }
}

} // namespace

uint qHash(const QVariant& value, uint seed)
{
    if (!value.isValid() || value.isNull()) {
        qWarning() << "Trying to get hash of invalid or null QVariant";
        return 0;
    }
    const int type = value.userType();
    switch (type) {
    case QMetaType::Bool:
    case QMetaType::UInt:
    case QMetaType::Double:
        return value.toUInt() ^ seed;
    case QMetaType::Int:
        return uint(value.toInt()) ^ seed;
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        const quint64 v = value.toULongLong();
        return uint(((v >> 31) ^ v) & 0xFFFFFFFFu) ^ seed;
    }
    case QMetaType::QChar:
        return uint(value.toChar().unicode()) ^ seed;
    case QMetaType::QString:
    case QMetaType::QStringList:
    case QMetaType::QLocale:
    case QMetaType::QRegExp:
        return ::qHash(value.toString(), seed);
    case QMetaType::QByteArray:
        return ::qHash(value.toByteArray(), seed);
    case QMetaType::QDate:
        return ::qHash(value.toDate(), seed);
    case QMetaType::QTime:
        return ::qHash(value.toTime(), seed);
    case QMetaType::QDateTime:
        return ::qHash(value.toDateTime(), seed);
    case QMetaType::QUrl:
        return ::qHash(value.toUrl(), seed);
    case QMetaType::QSize: {
        const QSize size = value.toSize();
        return uint(size.width()) ^ uint(size.height());
    }
    case QMetaType::QSizeF: {
        const QSizeF size = value.toSizeF();
        return ::qHash(size.width(), seed) ^ ::qHash(size.height(), seed);
    }
    default:
        break;
    }
    if (isKnownUnsupported(type)) {
        qWarning() << "Trying to get hash of known but unsupported QVariant type:" << value.typeName();
        return 0;
    }
    qWarning() << "Trying to get hash of unsupported QVariant type:" << value.typeName();
    return 0xFFFFFFFFu;
}

bool isIntegerMetaType(int typeId)
{
    return typeId == QMetaType::Int || typeId == QMetaType::UInt || typeId == QMetaType::LongLong ||
           typeId == QMetaType::ULongLong;
}

bool isIntegerVariant(const QVariant& value)
{
    return isIntegerMetaType(value.userType());
}

bool isIntegerString(const QString& text)
{
    bool ok = false;
    text.toInt(&ok, 10);
    return ok;
}

} // namespace vornkit
