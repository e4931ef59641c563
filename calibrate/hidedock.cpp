#include "calibrate/hidedock.h"

#include "platform/presentationoptions.h"
#include "platform/systemlog.h"

#include <exception>

namespace calibrate {

void HideDock()
{
    try {
        PresentationOptions::instance().set(PresentationOptions::HideDock | PresentationOptions::HideMenuBar);
    } catch (const std::exception&) {
        SystemLog::instance().write(SystemLog::Error, QStringLiteral("VORN Calibrate"),
                                    QStringLiteral("Error. Make sure you have a valid combination of options."));
    }
}

} // namespace calibrate
