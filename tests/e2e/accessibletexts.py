#!/usr/bin/python3
# What a screen reader reads of a window of another program, for the end-to-end tests: waits (at
# most 30 s) for the showing window named by the second argument among the accessible windows of
# the process whose pid is the first, then writes the name and description of every showing
# object in it, one a line. Bounded: 40 levels, 20,000 objects, and every AT-SPI call 250 ms.
# Exits 1, saying why on standard error, when the window does not come.
import sys
import time

import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

pid = int(sys.argv[1])
title = sys.argv[2]
Atspi.set_timeout(250, 1500)
SHOWING = Atspi.StateType.SHOWING


def children(item):
    try:
        count = min(item.get_child_count(), 2000)
    except Exception:
        return []
    return [child for child in (item.get_child_at_index(k) for k in range(count)) if child is not None]


def window():
    for application in children(Atspi.get_desktop(0)):
        try:
            if application.get_process_id() != pid:
                continue
        except Exception:
            continue
        for candidate in children(application):
            try:
                if candidate.get_name() == title and candidate.get_state_set().contains(SHOWING):
                    return candidate
            except Exception:
                continue
    return None


deadline = time.monotonic() + 30
found = window()
while found is None and time.monotonic() < deadline:
    time.sleep(0.2)
    found = window()
if found is None:
    sys.stderr.write("no showing window \"%s\" of process %d\n" % (title, pid))
    sys.exit(1)

pending = [(found, 0)]
seen = 0
while pending and seen < 20000:
    item, depth = pending.pop()
    seen += 1
    try:
        if not item.get_state_set().contains(SHOWING):
            continue
        for text in (item.get_name(), item.get_description()):
            if text:
                print(text.replace("\n", " "))
    except Exception:
        continue
    if depth < 40:
        pending.extend((child, depth + 1) for child in children(item))
