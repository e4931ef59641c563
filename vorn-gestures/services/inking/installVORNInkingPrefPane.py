#!/usr/bin/python3
# The inking preference pane belongs to macOS's System Preferences; Linux has none, so there is
# nothing to install. Safe to run any number of times.
import sys

print("VORN Inking: no inking preference pane exists on this system; nothing to install.", file=sys.stderr)
sys.exit(0)
