/*
 * Answers questions about users from the process's ids and the account database, and starts a
 * program once per local account through sudo. Single lookups use the reentrant call with their
 * own buffer, while the full listing holds a mutex around the shared database cursor.
 */
#include "platform/useridentity.h"

#include "platform/commandrunner.h"
#include "platform/platformservice.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {
// getpwent walks process-wide state.
QMutex passwdMutex;
const uint kFirstLocalUid = 1000;
const uint kNobodyUid = 65534;
}

uint UserIdentity::currentUid() const
{
    // The real uid, while isPrivileged tests the effective one: in a setuid root program started
    // by user 1000 this gives 1000 and isPrivileged is true.
    return getuid();
}

QString UserIdentity::currentUserName() const
{
    return userName(currentUid());
}

QString UserIdentity::userName(uint uid) const
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // An unknown uid is no error: the call returns 0 and leaves found null, so both are tested.
    // The strings lie in buffer and are copied before it goes.
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return QString();
    return QString::fromLocal8Bit(found->pw_name);
}

bool UserIdentity::isPrivileged() const
{
    return geteuid() == 0;
}

QList<UserAccount> UserIdentity::localUsers() const
{
    QList<UserAccount> users;
    QMutexLocker lock(&passwdMutex);
    // Rewinds the cursor, so each listing starts at the first account.
    setpwent();
    while (passwd* entry = getpwent()) {
        if (entry->pw_uid < kFirstLocalUid || entry->pw_uid == kNobodyUid)
            continue;
        // Copied at once, because the next getpwent may overwrite the entry.
        users.append({entry->pw_uid, QString::fromLocal8Bit(entry->pw_name),
                      QString::fromLocal8Bit(entry->pw_dir)});
    }
    endpwent();
    std::sort(users.begin(), users.end(),
              [](const UserAccount& a, const UserAccount& b) { return a.uid < b.uid; });
    return users;
}

UserIdentity& UserIdentity::instance()
{
    return PlatformService<UserIdentity>::get();
}

void UserIdentity::setInstance(UserIdentity* fake)
{
    PlatformService<UserIdentity>::set(fake);
}

void runAsEveryLocalUser(const QString& program, const QStringList& arguments)
{
    for (const UserAccount& user : UserIdentity::instance().localUsers()) {
        // The "#" makes sudo read the number as a uid, so no login name has to be looked up.
        CommandRunner::instance().startDetached(QStringLiteral("sudo"), QStringList{QStringLiteral("-u"),
                                                                                  QStringLiteral("#%1").arg(user.uid),
                                                                                  program} +
                                                                          arguments);
    }
}
