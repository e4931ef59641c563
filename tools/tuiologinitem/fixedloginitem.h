#pragma once

#include <QString>

// The global login item of "VORN TUIO", as root changes it: one fixed file in the mapped
// "/etc/xdg/autostart", named and filled from the program beside this executable only, so that
// no caller chooses what root writes or where. The folder is reached through TrustedPath (no link
// or folder another user could change on the way) and the file is replaced whole (a temporary
// file renamed over it), never followed if it is a link.
namespace FixedLoginItem {

// The program the entry starts: "VORN TUIO" in the folder of this executable.
QString program();
// Writes the entry; false with why in *reason.
bool add(QString* reason);
// Removes the entry; true when it is not there (any more). False with why in *reason.
bool remove(QString* reason);

} // namespace FixedLoginItem
