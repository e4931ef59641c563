#include "evk/server/passworddigest.h"

#include "evk/evkcommon/evksettings.h"

#include <QCryptographicHash>

namespace {
const char* const kDefaultSalt = "3a7c91e05b2d48f6c0e97a13d5b28f4e61c0a79d";
const char* const kAutoLoginSalt = "~#@+=-;:";
}

QString EVKPasswordDigest(const QString& text, bool utf8)
{
    const QString salted = text + EVKSettings::GetSetting(QStringLiteral("evk"), QStringLiteral("passwordsalt"),
                                                          QString::fromLatin1(kDefaultSalt));
    const QByteArray bytes = utf8 ? salted.toUtf8() : salted.toLatin1();
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

QString EVKAutoLoginPassword(const QString& autoLoginAs)
{
    const QByteArray salted = autoLoginAs.toUtf8() + QByteArray(kAutoLoginSalt);
    return QString::fromLatin1(QCryptographicHash::hash(salted, QCryptographicHash::Sha1).toHex());
}
