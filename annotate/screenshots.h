#pragma once

// Saves every monitor in use as "annotate-capture-monitor-<n>-<time>.png" and reports the result
// in a tooltip.

#include <QList>
#include <QPoint>
#include <QString>

namespace vornannotate {

// Captures the monitors of the connected devices into the capture folder (the pictures folder
// when the preference names none, a missing one, or one this user may not safely use) and shows
// the report at pos for 8 s. Returns the report.
QString saveScreenshots(const QPoint& pos);
QList<int> sorted(const QList<int>& list);

// Whether the folder may take the captures: an existing folder, owned by the user running the
// tool, that it may write and no one else may (another user could read what lands there).
bool isSafeCaptureFolder(const QString& path);

} // namespace vornannotate
