#pragma once

#include <QString>

// Whether a program that a driver setting leads to may be started by this user: it must be a
// regular file, and it and every folder above it (as named and after links are followed) must be
// owned by root or by uid and writable by no one else. A folder that everyone may write counts
// only when it is root's and has the sticky bit (as /tmp): no one else can then replace what
// lies in it. False, with what failed in *reason, otherwise.
bool isTrustedProgram(const QString& path, uint uid, QString* reason);
