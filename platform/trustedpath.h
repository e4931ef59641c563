#pragma once

#include "platform/uniquefd.h"

#include <QString>

// Whether a path leads only through what no one but root and one user can change, checked by
// walking it from "/" one name at a time on descriptors, so that nothing can be swapped between
// the check and the use. An entry on the way (a folder, a link, the program) passes when it is
// owned by root or by the user and writable by no one else; a folder that everyone may write
// passes only when it is root's and has the sticky bit (as /tmp), since no one else can then
// replace what lies in it.
class TrustedPath
{
public:
    enum Links {
        FollowTrustedLinks, // a link that passes is followed (at most 40), its target checked in turn
        RefuseLinks,        // any link on the way, the last name included, is refused
    };

    // An O_PATH descriptor of the folder at path, to be used as the folder of openat, renameat
    // and unlinkat; invalid when any entry on the way fails, with what failed in *reason and
    // *missing set when the walk ended at a name that does not exist.
    static UniqueFd openFolder(const QString& path, uint uid, Links links, QString* reason,
                               bool* missing = nullptr);

    // Whether a program may be started for uid: a regular file whose whole way, as named and
    // after links are followed, passes. False, with what failed in *reason, otherwise.
    static bool isTrustedProgram(const QString& path, uint uid, QString* reason);

    // Where a system program (killall, …) is found: for root only in the system's own folders
    // (/usr/sbin, /usr/bin, /sbin, /bin), whatever PATH says; for others through PATH. Empty when
    // it is in none of them.
    static QString systemProgram(const QString& name);
};
