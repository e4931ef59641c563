// The commands every framework server answers, whatever program it is: ping, example, console,
// abort and test.

#include "evk/evkcommon/messagedispatcher.h"

#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkparsedargs.h"
#include "evk/evkcommon/evkstart.h"

#include <QHostInfo>

void MessageDispatcher::PingCmd()
{
    // The server's own build and release, not the client's.
    Reply(QStringLiteral("build"), evkBuild);
    Reply(QStringLiteral("release"), evkRelease);
    Reply(QStringLiteral("hostname"), QHostInfo::localHostName());
}

void MessageDispatcher::ExampleCmd()
{
    Reply(QStringLiteral("result"), theArgs.NamedScalar(QStringLiteral("text"), false) + QStringLiteral("!!"));
}

// The line is only echoed: the framework has no command interpreter, and nothing a client sends
// here is ever run.
void MessageDispatcher::ConsoleCmd()
{
    if (!theArgs.HasNamedArg(QStringLiteral("cmd")))
        return;
    SQLResult().push_back(QStringLiteral("cmd> ") + theArgs.NamedScalar(QStringLiteral("cmd"), true));
}

void MessageDispatcher::AbortCmd()
{
    CancelDatabaseRequest();
}

void MessageDispatcher::TestCmd()
{
    const QString test = theArgs.NamedScalar(QStringLiteral("test"), false);
    if (test == QLatin1String("error")) {
        _EVKThrow(theArgs.NamedScalar(QStringLiteral("text"), false), "server/testcmd", __LINE__);
    } else if (test == QLatin1String("data")) {
        Reply(QStringLiteral("text"), theArgs.NamedScalar(QStringLiteral("text"), false));
    } else if (test == QLatin1String("unicode")) {
        // Through the database and through an argument vector and back.
        const QString text = theArgs.NamedScalar(QStringLiteral("text"), false);
        MakeSQLUpdate(QStringLiteral("evk_user"), QStringLiteral("name = 'admin'"));
        MakeSQLUpdateQ(QStringLiteral("email"), text);
        MakeSQLUpdateEnd();
        DatabaseRequest(eNoTransaction);
        DatabaseRequest(QStringLiteral("select email from evk_user where name == 'admin'"), eNoTransaction);
        const QString stored = NamedScalarArgFromVector(QStringLiteral("email"));
        ClearResult();
        MakeSQLUpdate(QStringLiteral("evk_user"), QStringLiteral("name = 'admin'"));
        MakeSQLUpdateQ(QStringLiteral("email"), QString());
        MakeSQLUpdateEnd();
        DatabaseRequest(eNoTransaction);
        std::vector<QString> local;
        EVKArgs::MakeArg(local, QStringLiteral("test"), stored);
        Reply(QStringLiteral("text"), EVKArgs::NamedArg(local, QStringLiteral("test"), false));
    }
}
