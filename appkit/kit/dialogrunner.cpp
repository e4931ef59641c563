/*
 * Forwards each request to the dialog it is given, while the current runner is looked up through
 * PlatformService.
 */
#include "appkit/kit/dialogrunner.h"

#include "platform/platformservice.h"
#include "appkit/kit/applicationchooser.h"

#include <QFileDialog>

namespace vornkit {

int DialogRunner::exec(QDialog& dialog)
{
    return dialog.exec();
}

QStringList DialogRunner::selectedFiles(QFileDialog& dialog)
{
    return dialog.selectedFiles();
}

QStringList DialogRunner::selectedApplications(ApplicationChooser& chooser)
{
    return chooser.selectedIds();
}

// Fetch the runner at each use; a kept reference would miss a later setInstance.
DialogRunner& DialogRunner::instance()
{
    return PlatformService<DialogRunner>::get();
}

void DialogRunner::setInstance(DialogRunner* fake)
{
    PlatformService<DialogRunner>::set(fake);
}

} // namespace vornkit
