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

// Writes the file whole with the given permission bits; false when any of it fails.
inline bool writeText(const QString& path, const QByteArray& text, int mode = 0644)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        return false;
    file.close();
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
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
