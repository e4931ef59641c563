#include "vorn-gestures/services/lenientjson.h"

namespace {
bool isJsonWhitespace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

int lookAhead(const QString& text, int index)
{
    return nextJsonToken(text, index);
}

QVariant parseJsonNumber(const QString& text, int& index)
{
    skipJsonWhitespace(text, index);
    static const QString kNumberCharacters = QStringLiteral("0123456789+-.eE");
    const int start = index;
    while (index < text.size() && kNumberCharacters.contains(text.at(index)))
        ++index;
    const QString run = text.mid(start, index - start);
    // A run that does not convert gives 0 of its type; the flag is left alone.
    if (run.contains(QLatin1Char('.')))
        return run.toDouble();
    if (run.startsWith(QLatin1Char('-')))
        return run.toLongLong();
    return run.toULongLong();
}

QVariant parseJsonObject(const QString& text, int& index, bool& success)
{
    QVariantMap map;
    nextJsonToken(text, index); // the "{"
    for (;;) {
        const int token = lookAhead(text, index);
        if (token == JsonTokenNone) {
            success = false;
            return QVariantMap();
        }
        if (token == JsonTokenComma) {
            nextJsonToken(text, index);
            continue;
        }
        if (token == JsonTokenObjectClose) {
            nextJsonToken(text, index);
            return map;
        }
        const QString name = parseJsonString(text, index, success).toString();
        if (!success)
            return QVariantMap();
        if (nextJsonToken(text, index) != JsonTokenColon) {
            success = false;
            return QVariantMap();
        }
        const QVariant value = parseJsonValue(text, index, success);
        if (!success)
            return QVariantMap();
        map.insert(name, value);
    }
}

QVariant parseJsonArray(const QString& text, int& index, bool& success)
{
    QVariantList list;
    nextJsonToken(text, index); // the "["
    for (;;) {
        const int token = lookAhead(text, index);
        if (token == JsonTokenNone) {
            success = false;
            return QVariantList();
        }
        if (token == JsonTokenComma) {
            nextJsonToken(text, index);
            continue;
        }
        if (token == JsonTokenArrayClose) {
            nextJsonToken(text, index);
            return list;
        }
        const QVariant value = parseJsonValue(text, index, success);
        if (!success)
            return QVariantList();
        list.append(value);
    }
}

bool followedBy(const QString& text, int index, const char* letters)
{
    for (int i = 0; letters[i]; ++i) {
        if (text.at(index + i) != QLatin1Char(letters[i]))
            return false;
    }
    return true;
}
}

void skipJsonWhitespace(const QString& text, int& index)
{
    while (index < text.size() && isJsonWhitespace(text.at(index)))
        ++index;
}

int nextJsonToken(const QString& text, int& index)
{
    skipJsonWhitespace(text, index);
    if (index >= text.size()) {
        index = text.size();
        return JsonTokenNone;
    }
    const char c = text.at(index).toLatin1(); // above U+00FF: 0
    ++index;
    switch (c) {
    case '{':
        return JsonTokenObjectOpen;
    case '}':
        return JsonTokenObjectClose;
    case '[':
        return JsonTokenArrayOpen;
    case ']':
        return JsonTokenArrayClose;
    case ':':
        return JsonTokenColon;
    case ',':
        return JsonTokenComma;
    case '"':
        return JsonTokenString;
    case '-':
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9':
        return JsonTokenNumber;
    default:
        break;
    }
    --index;
    const int left = text.size() - index;
    if (left < 4)
        return JsonTokenNone;
    // The letters alone make a keyword: nothing has to follow them.
    if (followedBy(text, index, "true")) {
        index += 4;
        return JsonTokenTrue;
    }
    if (text.at(index) == QLatin1Char('f')) {
        if (left >= 5 && followedBy(text, index, "false")) {
            index += 5;
            return JsonTokenFalse;
        }
        return JsonTokenNone;
    }
    if (followedBy(text, index, "null")) {
        index += 4;
        return JsonTokenNull;
    }
    return JsonTokenNone;
}

QVariant parseJsonString(const QString& text, int& index, bool& success)
{
    skipJsonWhitespace(text, index);
    ++index; // the opening quote, unseen
    QString result;
    for (;;) {
        if (index >= text.size()) {
            success = false;
            return QVariant();
        }
        const QChar c = text.at(index++);
        if (c == QLatin1Char('"'))
            return result;
        if (c != QLatin1Char('\\')) {
            result.append(c);
            continue;
        }
        if (index >= text.size()) {
            success = false;
            return QVariant();
        }
        const QChar escape = text.at(index++);
        switch (escape.toLatin1()) {
        case '"':
        case '/':
        case '\\':
            result.append(escape);
            break;
        case 'b':
            result.append(QChar(0x08));
            break;
        case 'f':
            result.append(QChar(0x0C));
            break;
        case 'n':
            result.append(QChar(0x0A));
            break;
        case 'r':
            result.append(QChar(0x0D));
            break;
        case 't':
            result.append(QChar(0x09));
            break;
        case 'u': {
            if (text.size() - index < 4) {
                success = false;
                return QVariant();
            }
            bool hex = false;
            const ushort unit = text.mid(index, 4).toUShort(&hex, 16);
            result.append(QChar(hex ? unit : ushort(0)));
            index += 4;
            break;
        }
        default:
            break; // an unknown escape leaves nothing
        }
    }
}

QVariant parseJsonValue(const QString& text, int& index, bool& success)
{
    switch (lookAhead(text, index)) {
    case JsonTokenString:
        return parseJsonString(text, index, success);
    case JsonTokenNumber:
        return parseJsonNumber(text, index);
    case JsonTokenObjectOpen:
        return parseJsonObject(text, index, success);
    case JsonTokenArrayOpen:
        return parseJsonArray(text, index, success);
    case JsonTokenTrue:
        nextJsonToken(text, index);
        return true;
    case JsonTokenFalse:
        nextJsonToken(text, index);
        return false;
    case JsonTokenNull:
        nextJsonToken(text, index);
        return QVariant();
    default:
        success = false;
        return QVariant();
    }
}

QVariant parseJson(const QString& text, bool& success)
{
    success = true;
    if (text.isNull())
        return QVariant();
    int index = 0;
    return parseJsonValue(text, index, success);
}
