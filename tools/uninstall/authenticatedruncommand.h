#pragma once

#include <QString>
#include <QStringList>

// Starts path with arguments as root and returns at once: directly when this process is root,
// otherwise through pkexec, which asks for an administrator's password. The display of this
// session (DISPLAY, XAUTHORITY) and the uninstaller's root (VORN_ROOT), where set, are handed on,
// since pkexec clears the environment. Returns 0 when started, else -1 after printing
// "Failed to execute privileged command -1!".
int AuthenticatedRunCommand(const QString& path, const QStringList& arguments);
