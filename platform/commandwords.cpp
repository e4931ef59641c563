/*
 * Settles a program's help and unknown-word cases before it starts its own work: of() turns argv
 * into words, and check() judges them and yields an exit status, or nothing when the program
 * should go on.
 */
#include "platform/commandwords.h"

#include <cstdio>

namespace {
void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    // Flushed at once, so the text is out even if the program then ends without closing its
    // streams.
    std::fflush(stream);
}
}

CommandWords::CommandWords(const QString& program, const QString& usage, int refusedStatus)
    : theProgram(program)
    , theUsage(usage)
    , theRefusedStatus(refusedStatus)
{
}

bool CommandWords::isHelp(const QString& word)
{
    return word == QLatin1String("-h") || word == QLatin1String("--help");
}

bool CommandWords::asksForHelp(const QStringList& words)
{
    for (const QString& word : words) {
        if (isHelp(word))
            return true;
    }
    return false;
}

QStringList CommandWords::of(int argc, const char* const* argv)
{
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    return words;
}

int CommandWords::help() const
{
    print(stdout, theUsage);
    return 0;
}

int CommandWords::refuse(const QString& reason) const
{
    print(stderr, theProgram + QStringLiteral(": ") + reason + QLatin1Char('\n') + theUsage);
    return theRefusedStatus;
}

std::optional<int> CommandWords::check(const QStringList& words, const std::function<bool(const QString&)>& takes) const
{
    // Help is looked for in all the words before one is refused: "bogus --help" prints the usage
    // and gives 0, not the refused status.
    if (asksForHelp(words))
        return help();
    for (const QString& word : words) {
        // Calling an empty std::function would throw, so its absence is tested first and refuses
        // the word.
        if (!takes || !takes(word))
            return refuse(QStringLiteral("unknown word \"%1\"").arg(word));
    }
    return std::nullopt;
}
