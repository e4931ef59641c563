#!/bin/sh
# Run by the daemon's watchdog with the event it saw: "usbenum" (USB enumeration stalled) or
# "maxreaderrors" (a device keeps failing its reads). It records the event in the system log;
# steps that bring this machine's controllers back belong below.
logger -t vorn-recover "USB watchdog event: ${1:-unknown}"
