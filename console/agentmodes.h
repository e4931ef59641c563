#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The agent's two modes. Without arguments it is the per-user tray agent (system-tray mode):
// 0 when the driver asked its clients to quit, 1 when another agent of this user runs. With
// one option word it shows that one console window (option mode): 0 when the window was closed,
// 1 when another process shows it already (that one comes to the front) or the word names none.
int SystrayMode();
int OptionMode(const QString& word);

// What the agent answers before either mode, from the option word (words: none or the one):
// -h or --help prints the usage text (0); a word that is no option word is refused with it on
// standard error (1). Nothing for the tray agent (no word) and for an option word.
std::optional<int> answerCommandLine(const QStringList& words);

// Returns once the driver is reachable, however long that takes, keeping the GUI responsive.
void waitForDriver();
