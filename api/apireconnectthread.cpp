#include "api/apireconnectthread.h"

#include "api/apicall.h"

APIReconnectThread::APIReconnectThread(const std::vector<APIEventThread::Row>& rows)
    : theRows(rows)
{
}

APIReconnectThread::~APIReconnectThread() = default;

void APIReconnectThread::run()
{
    OnStarted();
}

void APIReconnectThread::OnStarted()
{
    for (const APIEventThread::Row& row : theRows) {
        ApiCall call("");
        call.Arg(QStringLiteral("mode"), QStringLiteral("registerevent"))
            .Arg(QStringLiteral("types"), QString::number(row.types))
            .Arg(QStringLiteral("context"), QString::number(row.context))
            .Arg(QStringLiteral("handle"), APIEventThread::HandleText(row.function));
        // The host's last error is its own calls' business.
        call.Exec(false);
    }
}
