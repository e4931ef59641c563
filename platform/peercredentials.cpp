#include "platform/peercredentials.h"
#include "platform/platformservice.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {
const char kEstablished[] = "01";

bool isLoopback(quint32 address)
{
    return (address >> 24) == 127;
}

// "0100007F:1F40" (tcp) or the 32-digit IPv6 form (tcp6): the address as the kernel prints it,
// IPv4 in network byte order written as a host-order word. IPv6 counts only when IPv4-mapped.
bool parseEndpoint(const QString& text, quint32& address, quint16& port)
{
    const int colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    bool ok = false;
    port = quint16(text.mid(colon + 1).toUInt(&ok, 16));
    if (!ok)
        return false;
    QString hex = text.left(colon);
    if (hex.size() == 32) {
        if (hex.left(16) != QLatin1String("0000000000000000") || hex.mid(16, 8).toUpper() != QLatin1String("FFFF0000"))
            return false;
        hex = hex.mid(24);
    }
    if (hex.size() != 8)
        return false;
    const quint32 word = hex.toUInt(&ok, 16);
    if (!ok)
        return false;
    // The word holds the address bytes in memory order; on this little-endian host that reverses them.
    address = ((word & 0xff) << 24) | ((word & 0xff00) << 8) | ((word >> 8) & 0xff00) | (word >> 24);
    return true;
}

bool findInTable(const char* table, quint32 ourAddress, quint16 ourPort, quint32 peerAddress, quint16 peerPort, uint& uid)
{
    QFile file(QString::fromLatin1(table));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    file.readLine(); // the heading
    while (!file.atEnd()) {
        const QStringList fields = QString::fromLatin1(file.readLine()).simplified().split(QLatin1Char(' '));
        if (fields.size() < 8 || fields.at(3) != QLatin1String(kEstablished))
            continue;
        quint32 localAddress = 0, remoteAddress = 0;
        quint16 localPort = 0, remotePort = 0;
        if (!parseEndpoint(fields.at(1), localAddress, localPort) || !parseEndpoint(fields.at(2), remoteAddress, remotePort))
            continue;
        if (localAddress != peerAddress || localPort != peerPort || remoteAddress != ourAddress || remotePort != ourPort)
            continue;
        bool ok = false;
        const uint owner = fields.at(7).toUInt(&ok, 10);
        if (!ok)
            return false;
        uid = owner;
        return true;
    }
    return false;
}

struct Account
{
    gid_t gid = 0;
    std::vector<gid_t> groups;
};

bool accountOf(uint uid, Account& account)
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(uid_t(uid), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return false;
    account.gid = found->pw_gid;
    int count = 32;
    account.groups.resize(size_t(count));
    if (getgrouplist(found->pw_name, found->pw_gid, account.groups.data(), &count) < 0) {
        account.groups.resize(size_t(count));
        if (getgrouplist(found->pw_name, found->pw_gid, account.groups.data(), &count) < 0)
            return false;
    }
    account.groups.resize(size_t(count));
    return true;
}

// The raw system calls act on the calling thread alone; glibc's setgroups would change every
// thread of the daemon.
bool setThreadGroups(const std::vector<gid_t>& groups)
{
    return syscall(SYS_setgroups, groups.size(), groups.data()) == 0;
}

// setfsuid and setfsgid report no errors: asking again returns the value in force.
bool switchFileSystemIds(uid_t uid, gid_t gid)
{
    setfsgid(gid);
    setfsuid(uid);
    return uid_t(setfsuid(uid)) == uid && gid_t(setfsgid(gid)) == gid;
}
}

bool PeerCredentials::loopbackPeerUid(quint32 ourAddress, quint16 ourPort, quint32 peerAddress, quint16 peerPort,
                                      uint& uid) const
{
    if (!isLoopback(ourAddress) || !isLoopback(peerAddress))
        return false;
    return findInTable("/proc/net/tcp", ourAddress, ourPort, peerAddress, peerPort, uid)
           || findInTable("/proc/net/tcp6", ourAddress, ourPort, peerAddress, peerPort, uid);
}

int PeerCredentials::openAsUser(const QString& path, uint uid, int flags, int mode) const
{
    const QByteArray native = QFile::encodeName(path);
    flags |= O_NOFOLLOW | O_CLOEXEC;
    int fd = -1;
    int error = 0;
    if (!runAsUser(uid, [&] {
            fd = ::open(native.constData(), flags, mode);
            error = errno;
        }))
        return -1;
    errno = error;
    return fd;
}

bool PeerCredentials::runAsUser(uint uid, const std::function<void()>& work) const
{
    if (geteuid() != 0) {
        if (uid != geteuid()) {
            errno = EPERM;
            return false;
        }
        work();
        return true;
    }
    if (uid == 0) {
        work();
        return true;
    }

    Account account;
    if (!accountOf(uid, account)) {
        errno = EACCES;
        return false;
    }
    const int savedCount = getgroups(0, nullptr);
    std::vector<gid_t> saved(size_t(savedCount > 0 ? savedCount : 0));
    if (getgroups(int(saved.size()), saved.data()) < 0) {
        errno = EPERM;
        return false;
    }
    const uid_t ownUid = uid_t(setfsuid(uid_t(-1)));
    const gid_t ownGid = gid_t(setfsgid(gid_t(-1)));
    // The own rights come back however work ends.
    struct Restore
    {
        uid_t uid;
        gid_t gid;
        const std::vector<gid_t>& groups;
        ~Restore()
        {
            switchFileSystemIds(uid, gid);
            setThreadGroups(groups);
        }
    } restore{ownUid, ownGid, saved};

    if (!setThreadGroups(account.groups) || !switchFileSystemIds(uid_t(uid), account.gid)) {
        errno = EPERM;
        return false;
    }
    work();
    return true;
}

PeerCredentials& PeerCredentials::instance()
{
    return PlatformService<PeerCredentials>::get();
}

void PeerCredentials::setInstance(PeerCredentials* fake)
{
    PlatformService<PeerCredentials>::set(fake);
}
