#include "vorn-tuio/accessibility/accessibilitytrust.h"

#include "vorn-tuio/tuiosystem.h"

#include "platform/accessibility.h"
#include "platform/systemlog.h"

#include <QApplication>
#include <QMessageBox>
#include <QtDebug>

#include <atomic>

namespace vorntuio {

namespace {

const QString kEnableScript =
    QStringLiteral("tell application \"System Events\" to set UI elements enabled to true");

std::atomic<int> gTrustCheckVersion{0};

int trustCheckVersion()
{
    if (gTrustCheckVersion.load() == 0)
        gTrustCheckVersion.store(getOSXMinorVersionNumber());
    return gTrustCheckVersion.load();
}

// Runs the script; false after logging its error dictionary.
bool runEnableScript()
{
    QString errorDictionary;
    if (Accessibility::instance().runAppleScript(kEnableScript, &errorDictionary))
        return true;
    SystemLog::instance().write(SystemLog::Error, QStringLiteral("VORN TUIO"),
                                QStringLiteral("Enabling accessibility failed! Error dictionary: %1").arg(errorDictionary));
    return false;
}

} // namespace

bool isAccessibilityEnabled()
{
    if (trustCheckVersion() < 9)
        return Accessibility::instance().isAPIEnabled();
    return Accessibility::instance().isProcessTrusted(false);
}

bool enableAccessibilityThroughAppleScript()
{
    return runEnableScript() && Accessibility::instance().isAPIEnabled();
}

void enableAccessForAssistiveDevices()
{
    if (isAccessibilityEnabled())
        return;
    qWarning() << "Enabling Access for Assisitive Devices...";
    if (runEnableScript() && Accessibility::instance().isAPIEnabled()) {
        qWarning() << "...done.";
        return;
    }
    qWarning() << "Enabling Access for Assisitive Devices failed.";
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QMessageBox::warning(nullptr, QObject::tr("VORN TUIO"),
                             QObject::tr("Failed to enable Accessibility. See the system log in Console.app for details."),
                             QMessageBox::Ok);
}

void requestAccessibilityPermission()
{
    if (getOSXMinorVersionNumber() >= 9)
        Accessibility::instance().isProcessTrusted(true);
    else
        enableAccessForAssistiveDevices();
}

void openAccessibilityPreferences()
{
    if (getOSXMinorVersionNumber() >= 10)
        Accessibility::instance().openPrivacySettings(
            QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"));
    else
        Accessibility::instance().openPrivacySettings(QStringLiteral("/System/Library/PreferencePanes/Security.prefPane"));
}

void forgetAccessibilityVersion()
{
    gTrustCheckVersion.store(0);
}

} // namespace vorntuio
