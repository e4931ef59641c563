#include "settingreadscan.h"

#include <QRegularExpression>

const QString SettingReadScan::kUnknownPart = QStringLiteral("<?>");

namespace {
const int kMaxDepth = 4;
// How far back a loop or a local variable is looked for: the length of a long function.
const int kLookBack = 4000;

bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The index just past the string or character literal that starts at i.
int PastLiteral(const QString& code, int i)
{
    const QChar quote = code.at(i);
    for (++i; i < code.size(); ++i) {
        if (code.at(i) == QLatin1Char('\\'))
            ++i;
        else if (code.at(i) == quote)
            return i + 1;
    }
    return code.size();
}

// Comments become blanks; literals and line breaks stay where they are.
QString WithoutComments(const QString& source)
{
    QString code = source;
    int i = 0;
    while (i < code.size()) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            i = PastLiteral(code, i);
        } else if (code.midRef(i, 2) == QLatin1String("//")) {
            while (i < code.size() && code.at(i) != QLatin1Char('\n'))
                code[i++] = QLatin1Char(' ');
        } else if (code.midRef(i, 2) == QLatin1String("/*")) {
            const int end = code.indexOf(QLatin1String("*/"), i + 2);
            const int stop = end < 0 ? code.size() : end + 2;
            for (; i < stop; ++i) {
                if (code.at(i) != QLatin1Char('\n'))
                    code[i] = QLatin1Char(' ');
            }
        } else {
            ++i;
        }
    }
    return code;
}

// The index of the bracket that closes the one at open, or -1.
int Closing(const QString& code, int open)
{
    int depth = 0;
    for (int i = open; i < code.size();) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            i = PastLiteral(code, i);
            continue;
        }
        if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{'))
            ++depth;
        else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
            if (--depth == 0)
                return i;
        }
        ++i;
    }
    return -1;
}

// The parts of text between the separators that stand outside every bracket and literal.
QStringList SplitOutside(const QString& text, QChar separator)
{
    QStringList parts;
    int depth = 0;
    int start = 0;
    for (int i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            i = PastLiteral(text, i);
            continue;
        }
        if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{'))
            ++depth;
        else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}'))
            --depth;
        else if (c == separator && depth == 0) {
            parts << text.mid(start, i - start).trimmed();
            start = i + 1;
        }
        ++i;
    }
    parts << text.mid(start).trimmed();
    return parts;
}

// The text of one or more adjacent string literals that make up the whole term, or a null text.
QString LiteralText(const QString& term)
{
    QString text(QLatin1String(""));
    bool any = false;
    int i = 0;
    while (i < term.size()) {
        if (term.at(i).isSpace()) {
            ++i;
            continue;
        }
        if (term.at(i) != QLatin1Char('"'))
            return QString();
        const int end = PastLiteral(term, i);
        const QString body = term.mid(i + 1, end - i - 2);
        for (int k = 0; k < body.size(); ++k)
            text += body.at(k) == QLatin1Char('\\') && k + 1 < body.size() ? body.at(++k) : body.at(k);
        any = true;
        i = end;
    }
    return any ? text : QString();
}

// "(inner)" or "Wrapper(inner)" standing for the whole term: the inner text, else a null text.
QString Unwrapped(const QString& term)
{
    static const QRegularExpression wrapper(QStringLiteral(
        "^(QStringLiteral|QLatin1String|QString::fromLatin1|QString::fromUtf8|QByteArray|QString|QLatin1Char|QChar)?\\s*\\("));
    const QRegularExpressionMatch match = wrapper.match(term);
    if (!match.hasMatch())
        return QString();
    const int open = match.capturedEnd() - 1;
    if (Closing(term, open) != term.size() - 1)
        return QString();
    return term.mid(open + 1, term.size() - open - 2).trimmed();
}

// The term less the conversions after it that keep its text (".constData()", ".arg(...)").
QString WithoutConversions(QString term)
{
    static const QRegularExpression conversion(
        QStringLiteral("\\.(constData|data|toLatin1|toUtf8|toLower|trimmed)\\(\\)$"));
    for (;;) {
        const QRegularExpressionMatch match = conversion.match(term);
        if (match.hasMatch()) {
            term = term.left(match.capturedStart()).trimmed();
            continue;
        }
        // The last ".arg(" outside brackets whose parenthesis closes the term.
        int arg = -1;
        int depth = 0;
        for (int i = 0; i < term.size();) {
            const QChar c = term.at(i);
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                i = PastLiteral(term, i);
                continue;
            }
            if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{'))
                ++depth;
            else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}'))
                --depth;
            else if (depth == 0 && term.midRef(i, 5) == QLatin1String(".arg("))
                arg = i;
            ++i;
        }
        if (arg < 0 || Closing(term, arg + 4) != term.size() - 1)
            return term;
        term = term.left(arg).trimmed();
    }
}

// Whether at lies in the body of the loop whose head ends just before bodyStart: a block, or
// one statement.
bool InBody(const QString& code, int bodyStart, int at)
{
    int start = bodyStart;
    while (start < code.size() && code.at(start).isSpace())
        ++start;
    if (start < code.size() && code.at(start) == QLatin1Char('{'))
        return at < Closing(code, start);
    const int end = code.indexOf(QLatin1Char(';'), start);
    return end < 0 || at < end;
}

QStringList Combined(const QList<QStringList>& terms)
{
    QStringList names{QString(QLatin1String(""))};
    for (const QStringList& term : terms) {
        QStringList next;
        for (const QString& head : names) {
            for (const QString& tail : term)
                next << head + tail;
        }
        names = next;
    }
    return names;
}
}

SettingReadScan::SettingReadScan(std::vector<Getter> getters)
    : theGetters(std::move(getters))
{
}

void SettingReadScan::addConstants(const QString& file, const QString& source)
{
    const QString code = WithoutComments(source);
    static const QRegularExpression definition(QStringLiteral("\\b(k[A-Z]\\w*)\\s*(\\[\\s*\\])?\\s*=\\s*"));
    Constants& constants = theFiles[file];
    for (auto it = definition.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const int start = match.capturedEnd();
        if (start >= code.size() || code.at(start) == QLatin1Char('='))
            continue;
        if (code.at(start) == QLatin1Char('{')) {
            const int end = Closing(code, start);
            if (end < 0)
                continue;
            QStringList texts;
            for (const QString& element : SplitOutside(code.mid(start + 1, end - start - 1), QLatin1Char(','))) {
                const QString inner = Unwrapped(element);
                const QString text = LiteralText(inner.isNull() ? element : inner);
                if (!text.isNull())
                    texts << text;
            }
            constants.arrays.insert(match.captured(1), texts);
            continue;
        }
        const int end = code.indexOf(QLatin1Char(';'), start);
        if (end < 0)
            continue;
        const QString expression = code.mid(start, end - start).trimmed();
        const QString inner = Unwrapped(expression);
        const QString text = LiteralText(inner.isNull() ? expression : inner);
        if (!text.isNull())
            constants.texts.insert(match.captured(1), text);
    }
}

QList<SettingRead> SettingReadScan::reads(const QString& file, const QString& source) const
{
    const QString code = WithoutComments(source);
    QList<SettingRead> found;
    for (const Getter& getter : theGetters)
        readsOf(getter, file, code, found);
    return found;
}

void SettingReadScan::readsOf(const Getter& getter, const QString& file, const QString& code,
                              QList<SettingRead>& found) const
{
    const QString callee = QLatin1String(getter.callee);
    const QLatin1Char open(getter.subscript ? '[' : '(');
    for (int at = code.indexOf(callee); at >= 0; at = code.indexOf(callee, at + 1)) {
        if (at > 0 && IsWordChar(code.at(at - 1)))
            continue;
        int bracket = at + callee.size();
        while (bracket < code.size() && code.at(bracket).isSpace())
            ++bracket;
        if (bracket >= code.size() || code.at(bracket) != open)
            continue;
        const int close = Closing(code, bracket);
        if (close < 0)
            continue;
        if (getter.subscript) {
            int next = close + 1;
            while (next < code.size() && code.at(next).isSpace())
                ++next;
            if (next + 1 < code.size() && code.at(next) == QLatin1Char('=') && code.at(next + 1) != QLatin1Char('='))
                continue;
        }
        const QStringList arguments = SplitOutside(code.mid(bracket + 1, close - bracket - 1), QLatin1Char(','));
        if (arguments.size() != getter.arguments)
            continue;
        const int line = code.leftRef(at).count(QLatin1Char('\n')) + 1;
        for (const QString& name : resolve(arguments.at(getter.nameArgument), file, code, at, 0))
            found << SettingRead{QLatin1String(getter.prefix) + name + QLatin1String(getter.suffix), line};
    }
}

QStringList SettingReadScan::resolve(const QString& expression, const QString& file, const QString& code, int at,
                                     int depth) const
{
    if (depth > kMaxDepth)
        return {};
    QList<QStringList> terms;
    for (const QString& term : SplitOutside(expression, QLatin1Char('+')))
        terms << resolveTerm(term, file, code, at, depth);
    if (terms.isEmpty() || terms.first() == QStringList{kUnknownPart})
        return {};
    QStringList names = Combined(terms);
    // No stored name holds a "%": "%1" is a part that ".arg" fills in.
    static const QRegularExpression placeholder(QStringLiteral("%[1-9]"));
    for (QString& name : names)
        name.replace(placeholder, kUnknownPart);
    return names;
}

QStringList SettingReadScan::resolveTerm(const QString& original, const QString& file, const QString& code, int at,
                                         int depth) const
{
    const QStringList unknown{kUnknownPart};
    const QString term = WithoutConversions(original.trimmed());
    const QString inner = Unwrapped(term);
    if (!inner.isNull()) {
        const QStringList names = resolve(inner, file, code, at, depth + 1);
        return names.isEmpty() ? unknown : names;
    }
    const QString text = LiteralText(term);
    if (!text.isNull())
        return {text};
    if (term.size() >= 3 && term.startsWith(QLatin1Char('\'')) && term.endsWith(QLatin1Char('\'')))
        return {term.mid(1, term.size() - 2).remove(QLatin1Char('\\'))};
    static const QRegularExpression element(QStringLiteral("^(k[A-Z]\\w*)\\s*\\[[^\\]]*\\]$"));
    const QRegularExpressionMatch match = element.match(term);
    if (match.hasMatch()) {
        const QStringList texts = constantArray(match.captured(1), file);
        return texts.isEmpty() ? unknown : texts;
    }
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_]\\w*$"));
    if (!identifier.match(term).hasMatch())
        return unknown;
    const QStringList names = resolveIdentifier(term, file, code, at, depth);
    return names.isEmpty() ? unknown : names;
}

QStringList SettingReadScan::resolveIdentifier(const QString& name, const QString& file, const QString& code, int at,
                                               int depth) const
{
    const int from = qMax(0, at - kLookBack);
    const QString before = code.mid(from, at - from);
    const QString word = QRegularExpression::escape(name);

    // The variable of a loop over a braced list or a constant array.
    const QRegularExpression loop(QStringLiteral("for\\s*\\([^;:()]*\\b%1\\s*:\\s*(\\{[^}]*\\}|k[A-Z]\\w*)\\s*\\)").arg(word));
    QRegularExpressionMatch last;
    for (auto it = loop.globalMatch(before); it.hasNext();)
        last = it.next();
    if (last.hasMatch() && InBody(code, from + last.capturedEnd(), at)) {
        const QString range = last.captured(1);
        if (!range.startsWith(QLatin1Char('{')))
            return constantArray(range, file);
        QStringList names;
        for (const QString& element : SplitOutside(range.mid(1, range.size() - 2), QLatin1Char(',')))
            names << resolve(element, file, code, at, depth + 1);
        return names;
    }

    // A local variable or a constant of this file, by its last initialiser before the call.
    const QRegularExpression initialiser(QStringLiteral("\\b%1\\s*=\\s*(?!=)([^;]+);").arg(word));
    for (auto it = initialiser.globalMatch(before); it.hasNext();)
        last = it.next();
    if (last.hasMatch())
        return resolve(last.captured(1), file, code, from + last.capturedStart(1), depth + 1);

    // A constant of another file.
    QStringList texts;
    for (auto it = theFiles.cbegin(); it != theFiles.cend(); ++it) {
        if (it.value().texts.contains(name))
            texts << it.value().texts.value(name);
    }
    texts.removeDuplicates();
    return texts.size() == 1 ? texts : QStringList();
}

QStringList SettingReadScan::constantArray(const QString& name, const QString& file) const
{
    const auto own = theFiles.constFind(file);
    if (own != theFiles.cend() && own->arrays.contains(name))
        return own->arrays.value(name);
    QList<QStringList> arrays;
    for (const Constants& constants : theFiles) {
        if (constants.arrays.contains(name))
            arrays << constants.arrays.value(name);
    }
    return arrays.size() == 1 ? arrays.first() : QStringList();
}
