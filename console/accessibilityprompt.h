#pragma once

// Asks whether this process is trusted for the accessibility interface, with the option that
// prompts the user to grant it; the answer is not used.
void enableAccessibilityInterface();
