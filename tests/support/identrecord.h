#pragma once

// The 64-byte identification record ('I') a client sends first: its process id, its reference
// number and its computer key, as a peer of the framework writes it.

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cstring>

inline QByteArray IdentRecord(qint64 pid, const QString& key, quint16 ref)
{
    QByteArray record(64, '\0');
    record[0] = 'I';
    record[1] = 2;
    qToLittleEndian(pid, reinterpret_cast<uchar*>(record.data() + 2));
    qToLittleEndian(ref, reinterpret_cast<uchar*>(record.data() + 10));
    const QByteArray keyBytes = key.toUtf8().left(40);
    std::memcpy(record.data() + 12, keyBytes.constData(), size_t(keyBytes.size()));
    return record;
}
