#pragma once

// Small helpers of the tests that run the real daemon: SQL on its database file from the test
// process, the sqlite3 program's view of it, and files written for it.

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QtTest>

#include <sys/stat.h>

// Runs statements on the database file through a connection of the test's own; the first
// column of the last statement's rows.
inline QStringList sqlOnFile(const QString& file, const QStringList& statements)
{
    QStringList values;
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (!db.open()) {
            QTest::qFail(qPrintable(QStringLiteral("cannot open ") + file), __FILE__, __LINE__);
            return values;
        }
        for (const QString& statement : statements) {
            QSqlQuery query(db);
            if (!query.exec(statement)) {
                QTest::qFail(qPrintable(statement + QStringLiteral(": ") + query.lastError().text()), __FILE__, __LINE__);
                return values;
            }
            values.clear();
            while (query.next())
                values << (query.value(0).isNull() ? QStringLiteral("<null>") : query.value(0).toString());
        }
    }
    QSqlDatabase::removeDatabase(name);
    return values;
}

// A serial controller with three-byte packets (sync and tip, x, y), the per-device defaults of
// the catalogue's screen and the line start "0d0a" (rs232.macro), and one device of it on the
// port; written before the daemon starts. The device's handle.
inline QString addSerialScreen(const QString& databaseFile, const QString& port)
{
    QStringList statements{
        QStringLiteral("insert into vorn_controller (id, name) values (50, 'Serial screen')"),
        QStringLiteral("insert into vorn_setting (name, value, id_vorn_controller, is_int, is_connection_specific) "
                       "select name, value, 50, is_int, is_connection_specific from vorn_setting "
                       "where id_vorn_controller = 1 and is_connection_specific = 1"),
        QStringLiteral("insert into vorn_connection (id_vorn_controller, connection_key) values (50, '')")};
    for (const char* setting : {"port_type=serial", "hid.is_hid=0", "legacy.packet_length=3", "legacy.1mask=80",
                                "legacy.xshift=FF 18", "legacy.yshift=FF FF 18", "legacy.tipshift=18", "legacy.tipmask=40",
                                "rs232.baudrate=9600", "rs232.databits=8", "rs232.parity=0", "rs232.stopbits=1",
                                "rs232.macro=0d0a"}) {
        const QStringList parts = QString::fromLatin1(setting).split(QLatin1Char('='));
        statements << QStringLiteral("insert into vorn_setting (name, value, id_vorn_controller) values ('%1', '%2', 50)")
                          .arg(parts.at(0), parts.at(1));
    }
    statements << QStringLiteral("insert into vorn_setting (name, value, id_vorn_connection, is_connection_specific) "
                                 "values ('rs232.port', '%1', (select max(id) from vorn_connection), 1)").arg(port);
    statements << QStringLiteral("select max(id) from vorn_connection");
    return sqlOnFile(databaseFile, statements).value(0);
}

// Writes the file whole with the given permission bits; false when any of it fails.
inline bool writeText(const QString& path, const QByteArray& text, int mode = 0644)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        return false;
    file.close();
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

// Whether the daemon's log holds the text, wrapped or not: the time stamps (the first 21
// characters of every physical line) and all blanks are left out of both.
inline bool logHas(const QString& logFile, QString text)
{
    QFile file(logFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString all;
    for (const QByteArray& line : file.readAll().split('\n'))
        all += QString::fromUtf8(line.mid(21));
    const QRegularExpression blanks(QStringLiteral("\\s+"));
    return all.remove(blanks).contains(text.remove(blanks));
}

// What "sqlite3 <file> .tables" lists, word by word.
inline QStringList sqlite3Tables(const QString& file)
{
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {file, QStringLiteral(".tables")});
    if (!sqlite.waitForFinished(10000))
        return {};
    return QString::fromUtf8(sqlite.readAllStandardOutput()).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}
