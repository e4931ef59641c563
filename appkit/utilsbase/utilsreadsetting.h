#pragma once

// Reading one setting through the client API's buffer forms, as the utility's listings and the
// diagnostics report do.

#include <QString>

// A setting through the buffer form: a zeroed buffer of size bytes, empty when the setting
// cannot be read; a controller type's (numbered from 1) likewise.
QString BufferSetting(unsigned char handle, const char* name, int size);
QString ControllerBufferSetting(int controller, const char* name, int size);
// A setting as an integer; fallback when it cannot be read.
int IntSetting(unsigned char handle, const char* name, int fallback);
