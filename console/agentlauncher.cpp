#include "console/agentlauncher.h"

#include "console/agentsettings.h"

#include "platform/commandrunner.h"
#include "platform/pathmapper.h"
#include "platform/trustedpath.h"
#include "platform/useridentity.h"

#include <QCoreApplication>

namespace {
const QString kDefaultAppsFolder = QStringLiteral("/Applications/Utilities");
}

QString AgentLauncher::appsFolder()
{
    const QString folder = AgentSettings::text(0, QStringLiteral("appdir.mac"));
    return folder.isEmpty() ? kDefaultAppsFolder : folder;
}

QString AgentLauncher::toolProgram(const QString& folder, const QString& name)
{
    return PathMapper::map(PathMapper::bundleExecutable(folder + QLatin1Char('/') + name + QStringLiteral(".app")));
}

bool AgentLauncher::startTool(const QString& name, const QStringList& arguments)
{
    const QString program = toolProgram(appsFolder(), name);
    // Any local client may set appdir.mac, so what it names is started only when no one else
    // could have put or changed the program there.
    QString reason;
    if (!TrustedPath::isTrustedProgram(program, UserIdentity::instance().currentUid(), &reason)) {
        qWarning("Not starting %s: %s", qPrintable(program), qPrintable(reason));
        return false;
    }
    return CommandRunner::instance().startDetached(program, arguments, programFolder());
}

bool AgentLauncher::startAgent(const QString& optionWord)
{
    // Its own running program, never argv[0].
    return CommandRunner::instance().startDetached(PathMapper::runningExecutable(), {optionWord}, programFolder());
}

QString AgentLauncher::programFolder()
{
    return QCoreApplication::applicationDirPath();
}
