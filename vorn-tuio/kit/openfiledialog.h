#pragma once

#include <QFileDialog>
#include <QString>

namespace vornkit {

// Asks for one existing file with a file dialog; the chosen path, or the null string when none
// was chosen or the dialog was cancelled. selectedFilter, when given, is only read: the filter
// selected at the start.
QString runOpenFileDialog(QWidget* parent, const QString& caption, const QString& directory, const QString& filter,
                          QString* selectedFilter, QFileDialog::Options options);

} // namespace vornkit
