#pragma once

#include <QRect>

// The desktop rectangle of the 0-based monitor index from the global setting
// "monitorsetupmetrics" (":"-separated groups of left, top, bottom, right; group 0 the primary
// screen, group g monitor g; right and bottom inclusive). A null rect when the setting is missing
// or too short for the monitor.
QRect parseMonitorSetupMetrics(int index);
// The same from the setting's text.
QRect monitorRectFromMetrics(const QString& metrics, int index);

// The device's 0-based monitor: its setting "monitor_number" minus 1; 0, with a warning when warn
// is set, when the setting cannot be read.
int deviceMonitorIndex(unsigned char device, bool warn);
