#pragma once

#include <QStringList>

class QDialog;
class QFileDialog;

namespace vornkit {

class ApplicationChooser;

// Runs the kit's and the apps' modal dialogs (file pickers, questions). Tests put a runner in its
// place that answers them without a user.
class DialogRunner
{
public:
    virtual ~DialogRunner() = default;

    // Runs the dialog modally and returns its result code.
    virtual int exec(QDialog& dialog);
    // The files chosen in a file dialog that exec has returned from.
    virtual QStringList selectedFiles(QFileDialog& dialog);
    // The desktop-file ids chosen in an application chooser that exec has returned from.
    virtual QStringList selectedApplications(ApplicationChooser& chooser);

    static DialogRunner& instance();
    // Null restores the runner that shows the dialogs.
    static void setInstance(DialogRunner* fake);
};

} // namespace vornkit
