#pragma once

// The TUIO app's command line: options become setting overrides for the run (tuioprefs.h).

#include <QString>

namespace vorntuio {

// The text printed after "-h" or a command line that is not understood.
QString usageText();

// Applies the options from argv[1] on, in order (a later one overrides an earlier one). False,
// after printing the usage, for "-h", an argument that is not an option, an unknown option or
// an option without its value.
bool parseOptions(int argc, const char* const* argv);

// "on" or "off" in any letter case, or the number 0 or 1; false for anything else.
bool parseOnOff(const QString& text, bool* value);

} // namespace vorntuio
