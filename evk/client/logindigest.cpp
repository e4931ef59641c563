#include "evk/client/logindigest.h"

#include <QCryptographicHash>

namespace {
const char* const kSalt = "~##@+=-;:";
}

QString EVKLoginPasswordDigest(const QString& userName, const QString& password)
{
    // UTF-8: as Latin-1 every other character would become "?", and different passwords would share
    // a digest.
    const QByteArray bytes = (userName + QString::fromLatin1(kSalt) + password).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}
