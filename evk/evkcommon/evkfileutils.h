#pragma once

// File and folder helpers of the framework. Results are reported by the bool only.

#include <QString>

// Whether any write bit (owner, group, others) is set; false when the file cannot be opened.
// Waits while another holder keeps an advisory lock on the file.
bool EVKIsFileWriteable(const QString& path);
// Clears, or sets, the write bits of owner, group and others.
bool EVKSetFileReadOnly(const QString& path);
bool EVKSetFileWriteable(const QString& path);
// Removes a folder tree, read-only files included; true when nothing is left (or nothing was
// there). A symbolic link inside the tree is removed itself, never followed.
bool EVKRemoveDirAndContents(const QString& path);
// Copies a folder tree without hidden entries and without overwriting; failures are ignored.
// Linked folders are not descended into.
void EVKCopyFolder(const QString& source, const QString& destination);
// Declared for every platform, not available on this one: stops the process.
QString EVKGetTempFileName();
void EVKSleep(int milliseconds);
