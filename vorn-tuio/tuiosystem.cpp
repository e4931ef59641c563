/*
 * Answers from the process table whether the gestures app runs, holds the macOS minor version in
 * an atomic that one thread may change while others read it, and passes the command line to the
 * installer.
 */
#include "vorn-tuio/tuiosystem.h"

#include "vorn-tuio/tuioinstallerproduct.h"
#include "vorn-tuio/tuioprefs.h"

#include "appkit/installer/installermodes.h"

#include "platform/processtable.h"
#include "platform/useridentity.h"
#include "platform/workspace.h"

#include <QDebug>
#include <QFile>
#include <QWidget>

#include <atomic>

namespace vorntuio {

bool isGesturesAppRunning()
{
    if (isApiOnlyMode())
        return false;
    const uint uid = UserIdentity::instance().currentUid();
    for (const ProcessInfo& process : ProcessTable::instance().processes()) {
        // The real uid must match too, so a copy run by another user does not count.
        if (process.pid > 0 && process.realUid == uid &&
            ProcessTable::commandNameMatches(process.name, QStringLiteral("VORN Gestures")))
            return true;
    }
    return false;
}

namespace {

std::atomic<int> gOSXMinorVersion{kHostOSXMinorVersion};

} // namespace

int getOSXMinorVersionNumber()
{
    return gOSXMinorVersion.load();
}

void setOSXMinorVersionNumber(int minor)
{
    gOSXMinorVersion.store(minor);
}

void runInstallerModes(int argc, char** argv)
{
    handleInstallerOptions(argc, argv, tuioInstallerProduct());
}

} // namespace vorntuio
