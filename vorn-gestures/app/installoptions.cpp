#include "vorn-gestures/app/installoptions.h"

#include "vorn-gestures/services/systemhelpers.h"

#include <QtDebug>

namespace vorngestures {

const vorntuio::InstallerProduct& gesturesInstallerProduct()
{
    static const vorntuio::InstallerProduct product{
        QStringLiteral("VORN Gestures"), QStringLiteral("/Library/LaunchAgents/com.brellin.vorngestures.plist"), [] {
            qDebug("Inking disabled: this host has no inking preference pane to remove");
            runInkingScript(QStringLiteral("removeVORNInkingPrefPane.py"));
        }};
    return product;
}

void handleInstallOptions(int argc, char** argv)
{
    vorntuio::handleInstallerOptions(argc, argv, gesturesInstallerProduct());
}

} // namespace vorngestures
