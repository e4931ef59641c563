#pragma once

// Saves every monitor in use as "annotate-capture-monitor-<n>-<time>.png" and reports the result
// in a tooltip.

#include "platform/uniquefd.h"

#include <QList>
#include <QPoint>
#include <QString>

namespace vornannotate {

// Captures the monitors of the connected devices into the capture folder (the pictures folder,
// made when missing, when the preference names none, a missing one, or one this user may not
// safely use) and shows the report at pos for 8 s; a file not saved is listed with the reason.
// Returns the report.
QString saveScreenshots(const QPoint& pos);
QList<int> sorted(const QList<int>& list);

// The folder opened for the captures when it may safely take them: an existing folder owned by
// the user running the tool, which it may write and no one else may, sticky or not (another user
// could read what lands there), reached only through folders and links that no other user can
// change (TrustedPath). Invalid otherwise.
UniqueFd openCaptureFolder(const QString& path);

} // namespace vornannotate
