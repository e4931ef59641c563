#pragma once

// The daemon's device list by position (every device it has seen, in handle order).

#include <vector>

// The handle at index, 0 past the end (the last error then holds "Invalid index"). False when
// the request itself failed.
bool RelativeDevice(int index, unsigned char& handle);
// Every handle of the list, in order; false when a request failed before its end.
bool AllDevices(std::vector<unsigned char>& handles);
