#include "vorn/verbrights.h"

#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evksettings.h"
#include "evk/evkcomms/peerfilerights.h"
#include "evk/evkcomms/serversocket.h"

#include <atomic>

bool VerbRights::Permits(Access access, int callerUid, const LogindSeat::Reading& seat)
{
    if (access == Reads || seat.state == LogindSeat::NoLogind || callerUid == 0)
        return true;
    return seat.state == LogindSeat::Active && callerUid != PeerFileRights::kUnidentified
           && uint(callerUid) == seat.uid;
}

void VerbRights::Check(const EVKNODE& node, const QString& verb, Access access)
{
    if (access == Reads)
        return;
    const int caller = ServerSocket::PeerUid(node);
    const LogindSeat::Reading seat = Seat().read();
    LogChange(seat);
    if (Permits(access, caller, seat))
        return;
    EVKLog(EVKLog::Dbg) << "Not permitted: " << verb << " from uid " << caller;
    if (caller == PeerFileRights::kUnidentified)
        EVKThrow(QStringLiteral("Not permitted: the caller of %1 could not be identified").arg(verb));
    EVKThrow(QStringLiteral("Not permitted: %1 is for root and the user of the active session").arg(verb));
}

const LogindSeat& VerbRights::Seat()
{
    static const LogindSeat seat(EVKSettings::GetSetting(QStringLiteral("vorn"), QStringLiteral("seatfile"),
                                                         QString::fromLatin1(LogindSeat::kSeat0)));
    return seat;
}

void VerbRights::LogChange(const LogindSeat::Reading& seat)
{
    static std::atomic<int> logged{-1};
    if (logged.exchange(seat.state) == seat.state)
        return;
    const QString path = Seat().path();
    switch (seat.state) {
    case LogindSeat::NoLogind:
        EVKLog(EVKLog::Always) << "No logind seat file " << path
                               << ": there is no active session, every local user may change the driver";
        break;
    case LogindSeat::NoneActive:
        EVKLog(EVKLog::Always) << "The seat file " << path << " names no active session: only root may change the driver";
        break;
    case LogindSeat::Active:
        EVKLog(EVKLog::Always) << "The seat file " << path
                               << " names the active session: root and its user may change the driver";
        break;
    case LogindSeat::Unusable:
        EVKLog(EVKLog::Err) << "The seat file " << path << " is not used (" << seat.reason
                            << "): only root may change the driver";
        break;
    }
}
