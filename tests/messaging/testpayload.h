#pragma once

// Deterministic payload text for the transfer tests: printable, barely compressible (random base64)
// or highly compressible (a repeated phrase), the same in every process for the same seed.

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>

namespace TestPayload {
inline QString random(int size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(size * 3 / 4 + 3, Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(generator.bounded(256));
    return QString::fromLatin1(bytes.toBase64().left(size));
}

inline QString repeated(int size)
{
    const QString phrase = QStringLiteral("touch, pen and digitiser events; ");
    QString text;
    text.reserve(size);
    while (text.size() < size)
        text += phrase;
    text.truncate(size);
    return text;
}
}
