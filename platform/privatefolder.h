#pragma once

// A folder of the user's own that a program writes into (the pictures folder, the desktop),
// made where it is missing, as a desktop without one does not have it yet.

#include <QString>

namespace PrivateFolder {

// Makes the folder and its missing parents, each with mode 0700 (others get no look at what is
// saved there); an existing folder, or a link to one, is left as it is. False when it cannot be
// made, with the reason ("<path>: <system error>") in *reason.
bool make(const QString& path, QString* reason = nullptr);

} // namespace PrivateFolder
