#pragma once

// Who may do what with the driver. Every local user may read it. Injecting touches, posting to
// the clients and changing the driver are for root and the user of the active session (logind's
// seat0), so that another local user cannot click inside the desktop of the one in front of the
// screen, nor add devices or recalibrate under them. The caller is the uid owning the client's
// end of its loopback connection. The framework's own users and login decide nothing here: the
// library never logs in.
//
// Without logind's seat file (a container, a desktop without logind) there is no active session
// to protect, and every local user may do everything, as before; that is logged once. A seat
// file that cannot be trusted leaves the changes to root alone.

#include "evk/evkcommon/evknode.h"
#include "platform/logindseat.h"

#include <QString>

class VerbRights
{
public:
    enum Access {
        Reads,
        Changes, // the settings, the devices, the daemon's state or log
        Injects, // touches or packets into a device
        Posts,   // records or requests to every client
    };

    // Whether the caller (a uid, PeerFileRights::kUnidentified when unknown) may, with the seat
    // as read.
    static bool Permits(Access access, int callerUid, const LogindSeat::Reading& seat);
    // Throws "Not permitted: ..." when the node's user may not; reads the seat file for every
    // verb that is not a read.
    static void Check(const EVKNODE& node, const QString& verb, Access access);

    // The seat file: [vorn] seatfile in vorn.ini, else logind's seat0. Read once, at first use.
    static const LogindSeat& Seat();

private:
    // One log line for each change of what the seat file says about the rights.
    static void LogChange(const LogindSeat::Reading& seat);
};
