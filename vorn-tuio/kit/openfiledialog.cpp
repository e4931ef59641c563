#include "vorn-tuio/kit/openfiledialog.h"

#include "vorn-tuio/kit/dialogrunner.h"

namespace vornkit {

QString runOpenFileDialog(QWidget* parent, const QString& caption, const QString& directory, const QString& filter,
                          QString* selectedFilter, QFileDialog::Options options)
{
    QString result;
    auto* dialog = new QFileDialog(parent, caption, directory, filter);
    dialog->setFileMode(QFileDialog::ExistingFile);
    if (selectedFilter)
        dialog->selectNameFilter(*selectedFilter);
    dialog->setOptions(options);
    DialogRunner& runner = DialogRunner::instance();
    // A cancelled dialog may still list a file the user had picked before cancelling.
    if (runner.exec(*dialog) == QDialog::Accepted) {
        const QStringList files = runner.selectedFiles(*dialog);
        if (!files.isEmpty())
            result = files.first();
    }
    dialog->deleteLater();
    return result;
}

} // namespace vornkit
