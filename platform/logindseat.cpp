#include "platform/logindseat.h"

#include "platform/rootownedfile.h"

#include <QList>

const char LogindSeat::kSeat0[] = "/run/systemd/seats/seat0";

namespace {
const QByteArray kActiveUid = QByteArrayLiteral("ACTIVE_UID=");

LogindSeat::Reading unusable(const QString& reason)
{
    LogindSeat::Reading reading;
    reading.state = LogindSeat::Unusable;
    reading.reason = reason;
    return reading;
}
}

LogindSeat::LogindSeat(const QString& path)
    : thePath(path)
{
}

LogindSeat::Reading LogindSeat::read() const
{
    QByteArray text;
    QString refusal;
    bool missing = false;
    if (RootOwnedFile::Read(thePath, text, refusal, kMaxBytes, &missing))
        return parse(text);
    if (missing)
        return Reading();
    return unusable(refusal.isEmpty() ? QStringLiteral("cannot be read") : refusal);
}

LogindSeat::Reading LogindSeat::parse(const QByteArray& text)
{
    Reading reading;
    reading.state = NoneActive;
    for (const QByteArray& line : text.split('\n')) {
        if (!line.startsWith(kActiveUid))
            continue;
        if (reading.state == Active)
            return unusable(QStringLiteral("two ACTIVE_UID lines"));
        const QByteArray digits = line.mid(kActiveUid.size());
        bool ok = !digits.isEmpty() && digits.size() <= 10;
        for (const char c : digits)
            ok = ok && c >= '0' && c <= '9';
        const qulonglong uid = ok ? digits.toULongLong(&ok) : 0;
        // (uid_t)-1 is the kernel's "no uid", nobody's.
        if (!ok || uid >= 0xffffffffULL)
            return unusable(QStringLiteral("ACTIVE_UID is no uid"));
        reading.state = Active;
        reading.uid = uint(uid);
    }
    return reading;
}
