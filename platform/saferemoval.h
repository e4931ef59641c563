#pragma once

#include <QString>

// Removes files and folders as root may safely do in folders that others reach: the folders
// leading to the path are opened one by one from "/" without following a link (see TrustedPath),
// and the path is refused when a link, a folder writable by others (a root folder with the sticky
// bit excepted) or one owned by another user than root and this process's user lies on the way.
// The last name itself may be a link: it is removed, never followed. Inside a removed folder every
// entry is removed through the folder's own descriptor, so no link there is followed either, and
// no other file system mounted inside is entered.
class SafeRemoval
{
public:
    enum Kind {
        FileOrLink, // as "rm": a folder stays
        Tree,       // as "rm -rf": a folder with everything in it
    };

    // True when nothing is left at path (nothing there costs nothing); false with what was refused
    // or failed in *reason. A tree that cannot be removed whole keeps what could not go.
    static bool remove(const QString& path, Kind kind, QString* reason);
};
