#pragma once

// The framework's operating-system helpers: environment references in paths, the computer key,
// the user's name and a process check. They call into platform/ for what the host provides.

#include <QString>

// text with every %NAME% of the process environment replaced (case-sensitive, in environment
// order), then "%TEMP%" and "%temp%" replaced by "/tmp". Unknown references stay as they are.
QString EVKExpandEnvironmentStrings(const QString& text);

// The machine's identity: the machine id when EVKUseExtendedComputerKey() is true and the id can
// be read, else the local host name. Never fails.
QString GetComputerKey();

// Writes the machine id into buffer as a NUL-terminated string of at most size-1 bytes.
void get_platform_uuid(char* buffer, int size);

// %LOGNAME% expanded (the literal reference when LOGNAME is unset).
QString EVKGetUserName();
// "OSX\" followed by %LOGNAME% expanded.
QString EVKGetUserSamCompatibleName();

// Whether a process line that names "yox" and contains the id (as a substring) is running.
bool IsYOXRunningWithPID(int pid);

bool IsWindows64Bit();
bool EVKIsXPRunning();

// Declared for every platform but not available on this one: each stops the process.
QString GetMyDocuments();
void OpenFolderInExplorer(const QString& folder);
void OpenFileInExplorer(const QString& file);
void EVKIPCArgs(const QString& text, int count, char** arguments);
void RunCommand(const QString& command, bool& flag);
