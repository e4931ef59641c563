#pragma once

// The pauses of the diagnostics bundle run with the user, in milliseconds; a test shortens them.
struct DiagTimings
{
    static int analyseMs; // 10000: after "Analyzing..."
    static int promptMs;  // 2000: between a drawing request and "Press enter when done"
};
