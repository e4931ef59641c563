#include "evk/evkcommon/backupagent.h"

#include "evk/evkcommon/evkdatastore.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evksettings.h"
#include "evk/evkcommon/evksql.h"

#include <QDir>
#include <QFile>
#include <QTimer>

namespace {
const QString kTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");
const int kSaturday = 6;

// Times are kept and compared as texts of one format, which sorts chronologically.
QString timeText(const QDateTime& time)
{
    return time.toString(kTimeFormat);
}

QDateTime parseTime(const QString& text)
{
    return QDateTime::fromString(text, kTimeFormat);
}

QString midnightText(const QDate& day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00");
}

// "w" weekly, "d" daily, anything else hourly.
QChar interval()
{
    const QString setting = EVKSettings::GetSetting(QStringLiteral("evk"), QStringLiteral("backupinterval"), QStringLiteral("hourly"));
    return setting.isEmpty() ? QChar(QLatin1Char('h')) : setting.at(0).toLower();
}

QString databaseFolder()
{
    return ConcatNativePath(EVKDataStore(), QStringLiteral("db"));
}

QString backupRoot()
{
    return ConcatNativePath(databaseFolder(), QStringLiteral("bkup"));
}

QString slotFolder(const QString& cycle, int slot)
{
    return ConcatNativePath(ConcatNativePath(backupRoot(), cycle), QString::number(slot));
}

int hourSlot(const QString& time)
{
    return parseTime(time).time().hour();
}

// Monday 0 ... Sunday 6.
int daySlot(const QDate& day)
{
    return day.dayOfWeek() - 1;
}

int weekSlot(const QDate& day)
{
    return day.weekNumber() % 4;
}

// The boundaries around one moment.
struct Boundaries
{
    explicit Boundaries(const QString& now)
        : thisHour(now.left(14) + QStringLiteral("00:00"))
        , thisDay(now.left(11) + QStringLiteral("00:00:00"))
        , today(parseTime(thisDay).date())
    {
        nextHour = timeText(parseTime(thisHour).addSecs(3600));
        nextDay = midnightText(today.addDays(1));
        int ahead = (kSaturday - today.dayOfWeek() + 7) % 7;
        nextWeek = midnightText(today.addDays(ahead == 0 ? 7 : ahead));
        thisWeek = midnightText(today.addDays(-((today.dayOfWeek() - kSaturday + 7) % 7)));
    }

    QString thisHour;
    QString thisDay;
    QDate today;
    QString nextHour;
    QString nextDay;
    QString nextWeek;
    QString thisWeek;
};

void run(EVKSql& sql, const QString& statement, EVKSql::eTransactionControl ctl)
{
    sql.MakeSQLL(statement);
    sql.DatabaseRequest(ctl);
}
}

BackupAgent::BackupAgent(Clock clock, int tickMs)
    : theInitTimer(new QTimer(this))
    , theBackupTimer(new QTimer(this))
    , theClock(clock ? std::move(clock) : Clock(&QDateTime::currentDateTime))
    , theTickMs(tickMs)
{
    EVKLog(EVKLog::Trc) << "BackupAgent::BackupAgent()";
    connect(theInitTimer, &QTimer::timeout, this, &BackupAgent::OnInitTimer);
    theInitTimer->start(theTickMs);
    CalculateNextBackupTime();
    OnInitTimer();
    connect(theBackupTimer, &QTimer::timeout, this, &BackupAgent::OnBackupTimer);
}

BackupAgent::~BackupAgent()
{
    theInitTimer->stop();
    theBackupTimer->stop();
    delete theInitTimer;
    delete theBackupTimer;
}

QString BackupAgent::NowText() const
{
    return timeText(theClock());
}

void BackupAgent::CalculateNextBackupTime()
{
    const QChar every = interval();
    const Boundaries at(NowText());
    // The interval's own next boundary is filed under the longest cycle it reaches, so that a
    // daily agent's Saturday backup is a weekly one, as an hourly agent's is.
    const QString due = every == QLatin1Char('w') ? at.nextWeek : every == QLatin1Char('d') ? at.nextDay : at.nextHour;
    if (!(due < at.nextWeek)) {
        theNextBackupTime = at.nextWeek;
        theBackupCycle = QStringLiteral("w");
        theBackupFolder = slotFolder(theBackupCycle, weekSlot(parseTime(at.nextWeek).date()));
    } else if (!(due < at.nextDay)) {
        theNextBackupTime = at.nextDay;
        theBackupCycle = QStringLiteral("d");
        theBackupFolder = slotFolder(theBackupCycle, daySlot(parseTime(at.nextDay).date()));
    } else {
        theNextBackupTime = at.nextHour;
        theBackupCycle = QStringLiteral("h");
        theBackupFolder = slotFolder(theBackupCycle, hourSlot(at.nextHour));
    }
}

void BackupAgent::OnInitTimer()
{
    try {
        if (!EVKSql::Available())
            return;
        EVKSql sql(EVKNODE(0, QString()));
        run(sql, QStringLiteral("select last_backup_time from evk_settings"), EVKSql::eNoTransaction);
        const QString last = sql.NamedScalarArgFromVector(QStringLiteral("last_backup_time"));

        const Boundaries at(NowText());
        const QChar every = interval();
        theBackupFolder = backupRoot();
        if (last < at.thisWeek) {
            theNextBackupTime = at.thisWeek;
            theBackupCycle = QStringLiteral("w");
            theBackupFolder = slotFolder(theBackupCycle, weekSlot(parseTime(at.thisWeek).date()));
        } else if (last < at.thisDay && every != QLatin1Char('w')) {
            // Filed under yesterday: the day it covers.
            theNextBackupTime = at.thisDay;
            theBackupCycle = QStringLiteral("d");
            theBackupFolder = slotFolder(theBackupCycle, daySlot(at.today.addDays(-1)));
        } else if (last < at.thisHour && every != QLatin1Char('w') && every != QLatin1Char('d')) {
            theNextBackupTime = at.thisHour;
            theBackupCycle = QStringLiteral("h");
            theBackupFolder = slotFolder(theBackupCycle, hourSlot(at.thisHour));
        } else {
            CalculateNextBackupTime();
        }
        theInitTimer->stop();
        theBackupTimer->start(theTickMs);
    } catch (...) {
        // Retried on the next tick: the database may not be ready yet.
    }
}

void BackupAgent::OnBackupTimer()
{
    if (!(theNextBackupTime < NowText()))
        return;
    try {
        EVKSql sql(EVKNODE(0, QString()));
        run(sql, QStringLiteral("update evk_settings set last_backup_time = last_backup_time"), EVKSql::eNoTransaction);
        // The copy is taken inside this transaction, so no other thread writes meanwhile.
        run(sql, QStringLiteral("select 1"), EVKSql::eBeginTransaction);

        const QString source = ConcatNativePath(databaseFolder(),
            EVKSettings::GetSetting(QStringLiteral("sql"), QStringLiteral("dbname"), _EVKGetProgramNameBase() + QStringLiteral(".db")));
        const QString target = ConcatNativePath(theBackupFolder, QStringLiteral("db.bkp"));
        run(sql, QStringLiteral("delete from evk_backup where backup_file = ") + EVKSql::Quote(target) + QStringLiteral(" collate nocase"),
            EVKSql::eInTransaction);
        if (QFile::exists(target))
            QFile::remove(target);
        QDir().mkpath(theBackupFolder);
        if (!QFile::copy(source, target)) {
            // Still due: tried again on the next tick.
            run(sql, QStringLiteral("select 1"), EVKSql::eCommitTransaction);
            return;
        }

        run(sql, QStringLiteral("insert into evk_backup (backup_cycle,backup_file) VALUES (") + EVKSql::Quote(theBackupCycle)
                     + QLatin1Char(',') + EVKSql::Quote(target) + QLatin1Char(')'),
            EVKSql::eInTransaction);
        sql.MakeSQLL(QStringLiteral("update evk_settings"));
        sql.MakeSQLQ(QStringLiteral("set last_backup_time ="), theNextBackupTime);
        sql.DatabaseRequest(EVKSql::eCommitTransaction);
        if (theBackupCycle != QLatin1String("h"))
            run(sql, QStringLiteral("analyze"), EVKSql::eNoTransaction);
        CalculateNextBackupTime();
    } catch (...) {
        // Still due: tried again on the next tick.
    }
}
