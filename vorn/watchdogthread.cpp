#include "vorn/watchdogthread.h"

#include "vorn/settings.h"

#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/tsanannotations.h"
#include "platform/commandrunner.h"
#include "platform/pathmapper.h"

#include <QCoreApplication>
#include <QStringList>

#include <utility>

int WatchdogThread::theTickMs = 5000;
int WatchdogThread::theSpacingMs = 60000;
const char* const WatchdogThread::kRecoveryScript = "/Library/Application Support/VORN/recover.sh";
WatchdogThread* WatchdogThread::theInstance = nullptr;

WatchdogThread::WatchdogThread(EVKSql& sql, Looks at)
    : looks(std::move(at))
    , timer(new QTimer)
{
    theInstance = this;
    connect(this, &QThread::started, this, &WatchdogThread::OnStarted);
    connect(this, &WatchdogThread::sigTerminate, this, &WatchdogThread::OnQuit);
    connect(timer, &QTimer::timeout, this, &WatchdogThread::OnTimer);
    connect(this, &WatchdogThread::sigReady, this, &WatchdogThread::OnReady);

    const QString names = Settings::GetControllerSetting(sql, QStringLiteral("0"), QStringLiteral("watchdog.events"));
    for (const QString& name : names.split(QLatin1Char(','), Qt::SkipEmptyParts))
        events.insert(name.trimmed());

    start(QThread::InheritPriority);
    // started() is handed over through this thread's loop.
    while (!readyFlag)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

WatchdogThread::~WatchdogThread()
{
    Stop();
    delete timer;
    if (theInstance == this)
        theInstance = nullptr;
}

void WatchdogThread::Stop()
{
    if (isRunning())
        emit sigTerminate();
    wait();
    EVK_HAPPENS_AFTER(this);
}

void WatchdogThread::OnStarted()
{
    moveToThread(this);
    timer->moveToThread(this);
    emit sigReady();
}

void WatchdogThread::OnReady()
{
    timer->start(theTickMs);
    readyFlag = true;
}

void WatchdogThread::OnQuit()
{
    // The timer lives here: stopped on its own thread.
    timer->stop();
    EVK_HAPPENS_BEFORE(this);
    quit();
}

void WatchdogThread::OnTimer()
{
    if (!first) {
        lastEventTime = QDateTime::currentDateTime();
        first = true;
    }
    if (lastEventTime.msecsTo(QDateTime::currentDateTime()) < theSpacingMs)
        return;
    if (events.count(QStringLiteral("usbenum")) && looks.enumStalled()) {
        EVKLog(EVKLog::Trc) << "Watchdog event usbenum";
        DoEvent(QStringLiteral("usbenum"));
    }
    if (events.count(QStringLiteral("maxreaderrors")) && looks.maxReadErrors()) {
        EVKLog(EVKLog::Trc) << "Watchdog event maxreaderrors";
        DoEvent(QStringLiteral("maxreaderrors"));
    }
}

// The script runs on its own: its output and exit status are not looked at.
void WatchdogThread::DoEvent(const QString& aEvent)
{
    lastEventTime = QDateTime::currentDateTime();
    CommandRunner::instance().startDetached(QStringLiteral("/bin/sh"),
                                            {PathMapper::map(QString::fromLatin1(kRecoveryScript)), aEvent});
}
