#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct UserAccount
{
    uint uid = 0;
    QString name;
    QString home;
};

// User identities: the Linux counterpart of the console user and of the local user list.
class UserIdentity
{
public:
    virtual ~UserIdentity() = default;

    // The real uid of this process, which on Linux also stands for the console user.
    virtual uint currentUid() const;
    // The login name of currentUid(); empty when the account database has no entry.
    virtual QString currentUserName() const;
    // The login name of uid; empty when the account database has no entry.
    virtual QString userName(uint uid) const;
    // Whether this process may take privileged steps (effective uid 0).
    virtual bool isPrivileged() const;
    // The local users: accounts with uid 1000 or more (nobody, 65534, excluded), by uid.
    virtual QList<UserAccount> localUsers() const;

    static UserIdentity& instance();
    // Tests put a fake in place; null restores the system implementation.
    static void setInstance(UserIdentity* fake);
};

// Starts program once for every local user, detached, as that user: "sudo -u #<uid> program
// arguments…". Start failures are not reported.
void runAsEveryLocalUser(const QString& program, const QStringList& arguments);
