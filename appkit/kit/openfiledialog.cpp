#include "appkit/kit/openfiledialog.h"

#include "appkit/kit/dialogrunner.h"

namespace vornkit {

namespace {
QString runFileDialog(QFileDialog* dialog)
{
    QString result;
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
} // namespace

QString runOpenFileDialog(QWidget* parent, const QString& caption, const QString& directory, const QString& filter,
                          QString* selectedFilter, QFileDialog::Options options)
{
    auto* dialog = new QFileDialog(parent, caption, directory, filter);
    dialog->setFileMode(QFileDialog::ExistingFile);
    if (selectedFilter)
        dialog->selectNameFilter(*selectedFilter);
    dialog->setOptions(options);
    return runFileDialog(dialog);
}

QString runSaveFileDialog(QWidget* parent, const QString& caption, const QString& directory, const QString& filter)
{
    auto* dialog = new QFileDialog(parent, caption, directory, filter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    return runFileDialog(dialog);
}

} // namespace vornkit
