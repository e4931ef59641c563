#include "vorn/postedentry.h"

#include "evk/evkcommon/evkerror.h"

namespace {
const ushort kSeparator = 0x05;
}

void PostedEntry::Read(const QString& text)
{
    theScalars.clear();
    // One pass over the characters: where each item starts, its first "=" and whether a ":"
    // comes before that.
    const ushort* chars = text.utf16();
    const int size = text.size();
    int start = 0;
    int equals = -1;
    bool colon = false;
    for (int i = 0; i <= size; ++i) {
        const ushort c = i < size ? chars[i] : kSeparator;
        if (c == kSeparator) {
            if (equals >= 0 && !colon)
                theScalars.emplace_back(QStringRef(&text, start, equals - start), QStringRef(&text, equals + 1, i - equals - 1));
            start = i + 1;
            equals = -1;
            colon = false;
        } else if (equals < 0) {
            if (c == '=')
                equals = i;
            else if (c == ':')
                colon = true;
        }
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
