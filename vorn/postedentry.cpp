#include "vorn/postedentry.h"

#include "evk/evkcommon/evkerror.h"

namespace {
const QChar kSeparator(0x05);
}

void PostedEntry::Read(const QString& text)
{
    theScalars.clear();
    const int size = text.size();
    for (int from = 0; from < size;) {
        int to = text.indexOf(kSeparator, from);
        if (to < 0)
            to = size;
        const QStringRef item = text.midRef(from, to - from);
        from = to + 1;
        const int equals = item.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QStringRef name = item.left(equals);
        if (name.contains(QLatin1Char(':')))
            continue;
        theScalars.emplace_back(name, item.mid(equals + 1));
    }
}

QStringRef PostedEntry::NamedScalar(const QString& name, bool optional) const
{
    // The last of a name wins, as in a parsed vector.
    for (auto it = theScalars.rbegin(); it != theScalars.rend(); ++it) {
        if (it->first == name)
            return it->second;
    }
    if (!optional)
        EVKThrow(QStringLiteral("Internal error missing scalar ") + name);
    return QStringRef();
}
