#pragma once

// The TUIO app's command line: options become setting overrides for the run (tuioprefs.h).

#include <QString>

#include <optional>

namespace vorntuio {

// The text printed after "-h" or a command line that is not understood.
QString usageText();

// Applies the options from argv[1] on, in order (a later one overrides an earlier one). Nothing
// when the app runs with them; otherwise the status to end with, the usage printed: 0 for "-h" or
// "--help" anywhere (on standard output), CommandWords::kRefused after the reason on standard
// error for an argument that is not an option, an unknown option or an option without its value.
std::optional<int> parseOptions(int argc, const char* const* argv);

// "on" or "off" in any letter case, or the number 0 or 1; false for anything else.
bool parseOnOff(const QString& text, bool* value);

} // namespace vorntuio
