#pragma once

#include <QString>

// Imports a gesture profile (*.gpf) into the driver's settings: in a section "[vorn\parameters]"
// (the global settings) or "[vorn\parameters\<handle>]" (a device's), every line key=value is
// written, "0x" values as integers. Only a regular file of at most kMaxProfileBytes is read, and
// only keys beginning "gesture " are written; other keys, and lines outside a supported section,
// are skipped with a warning, as are lines without "=". Clears the preference cache afterwards.
// 0, or -1 when the file is missing or cannot be read.
int importProfileFile(const QString& path);

constexpr qint64 kMaxProfileBytes = 1024 * 1024;
