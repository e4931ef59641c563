#pragma once

#include "tools/uninstall/uninstallcommand.h"

#include <QList>

// The commands the uninstaller runs when its progress bar reads progress (0, 10, ... 90), in
// order; empty for the values that only move the bar on.
QList<UninstallCommand> uninstallStep(int progress);

// The removals of what may still be in use while the uninstaller runs (its own bundle, the
// preferences, kernel extensions and the client library), done when its window closes: the files
// of the install's list (see InstalledFiles), the fixed removals of partRemovals, then the folders
// the listed files leave empty.
QList<UninstallCommand> finalRemovals();
// The fixed removals alone.
QList<UninstallCommand> partRemovals();
