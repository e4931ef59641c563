#pragma once

// A framework server and a framework client in one test process, connected over 127.0.0.1: the
// server on a thread of its own, listening on a free port, with its database made from the
// framework's schema scripts under the test's VORN_ROOT; the test process started as a
// window-less framework client of it (its request thread, client socket and dispatch thread).
// Commands go through the client's synchronous calls, as every client program sends them.

#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evkparsedargs.h"
#include "evk/evkcommon/evkstart.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class ServerSocket;

class ServerFixture
{
public:
    // From initTestCase: the framework, the database, the server and the connected client. A
    // client of another application type (the framework's windows) may bring its own dispatcher.
    static void start(const QByteArray& iniText = QByteArray(), EVKAppType appType = eEVKAppWindowless,
                      void (*registerDispatcher)() = nullptr);
    // From cleanupTestCase: the client, then the server.
    static void stop();

    static quint16 port();
    static ServerSocket* server();

    // A synchronous call of the default target; the reply is filled on success.
    static EVKError call(int type, const std::vector<QString>& args, EVKParsedArgs& reply);
    static EVKError call(int type, const std::vector<QString>& args);

    // Statements on the server's database, from the test thread.
    static void exec(const QString& sql);
    static QStringList column(const QString& query, const QString& name);
    // A user with the password the client sends (clientDigest); returns its user_id.
    static QString addUser(const QString& name, const QString& clientDigest, const QString& admin = QStringLiteral("n"),
                           const QString& samName = QString());
    // Empties evk_user, so that the next user gets id 4 again.
    static void clearUsers();
    // A login of the test process's session: true on success, else the error in failure.
    static bool login(const QString& name, const QString& clientDigest, QString* failure = nullptr);
    // Forgets the session's login on the server (a fresh login is needed for rights).
    static void logout();

    // The digest a client sends for a typed password.
    static QString clientDigest(const QString& password);
    // What every client's automatic login sends: SHA-1 of "<WINDOWS>" and the fixed salt, written
    // out here so that a change of the wire value shows.
    static QString autoLoginDigest();
    // args as name=value pairs.
    static std::vector<QString> args(std::initializer_list<std::pair<const char*, QString>> items);
};
