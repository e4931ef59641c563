// "VORN Calibrate" [identify | device=<n> [toolbar=<m>]]: identifies which touch device lies on
// which monitor and calibrates the devices that need it, calibrates one device, or measures a
// toolbar of a device. The outcome is the exit status (calibrate/exitcode.h).

#include "calibrate/calibraterun.h"
#include "calibrate/hidedock.h"

#include "platform/cocoainitializer.h"
#include "platform/commandwords.h"
#include "platform/xsession.h"
#include "platform/x11/desktopplatform.h"
#include "appkit/utilsbase/messageoutput.h"

#include <QApplication>

// Qt's switch of automatic button mnemonics; documented, but its header declares it for macOS only.
Q_GUI_EXPORT void qt_set_sequence_auto_mnemonic(bool on);

int main(int argc, char** argv)
{
    qInstallMessageHandler(myMessageOutput);
    // Buttons answer Alt and their underlined letter ("Ne&xt").
    qt_set_sequence_auto_mnemonic(true);
    const CocoaInitializer cocoa;
    Q_UNUSED(cocoa);
    if (!XSession::require(QStringLiteral("VORN Calibrate"), CommandWords::asksForHelp(CommandWords::of(argc, argv))))
        return 1;
    calibrate::HideDock();
    QApplication application(argc, argv);
    const DesktopPlatform desktop;
    // Qt has taken its own options out of the words by now.
    return calibrate::Run(QApplication::arguments().mid(1));
}
