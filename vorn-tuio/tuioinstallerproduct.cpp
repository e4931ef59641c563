#include "vorn-tuio/tuioinstallerproduct.h"

namespace vorntuio {

const char* const kLaunchAgentPlist = "/Library/LaunchAgents/com.brellin.vorntuio.plist";

const InstallerProduct& tuioInstallerProduct()
{
    static const InstallerProduct product{QStringLiteral("VORN TUIO"), QString::fromLatin1(kLaunchAgentPlist), nullptr};
    return product;
}

} // namespace vorntuio
