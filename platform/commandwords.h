#pragma once

// What every program of the suite answers about its command line. "-h" or "--help" prints the
// program's usage text on standard output and ends the program with status 0; a word it does not
// take prints why and then the same text on standard error and ends it with a status that is
// never 0. Nothing here needs an application object or a display, so it works before either.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class CommandWords
{
public:
    // The status for a word the program does not take, where its own table gives none.
    static constexpr int kRefused = 2;

    // program names the reason line ("VORN Annotate: ..."); usage ends with a newline.
    CommandWords(const QString& program, const QString& usage, int refusedStatus = kRefused);

    // "-h" or "--help".
    static bool isHelp(const QString& word);
    static bool asksForHelp(const QStringList& words);
    // The words of argv from argv[1] on, in the local 8-bit encoding.
    static QStringList of(int argc, const char* const* argv);

    // Prints the usage on standard output; returns 0.
    int help() const;
    // Prints "<program>: <reason>" and the usage on standard error; returns the refused status.
    int refuse(const QString& reason) const;
    // help() when one of the words asks for it, else refuse() for the first word that takes
    // (none: no word) does not accept; nothing when the program runs with these words.
    std::optional<int> check(const QStringList& words, const std::function<bool(const QString&)>& takes = {}) const;

private:
    QString theProgram;
    QString theUsage;
    int theRefusedStatus;
};
