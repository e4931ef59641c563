#pragma once

#include <QFileDialog>
#include <QString>

namespace vornkit {

// Asks for one existing file with a file dialog; the chosen path, or the null string when none
// was chosen or the dialog was cancelled. selectedFilter, when given, is only read: the filter
// selected at the start.
QString runOpenFileDialog(QWidget* parent, const QString& caption, const QString& directory, const QString& filter,
                          QString* selectedFilter, QFileDialog::Options options);
// Asks for a file name to save under; the null string when the dialog was cancelled.
QString runSaveFileDialog(QWidget* parent, const QString& caption, const QString& directory, const QString& filter);

} // namespace vornkit
