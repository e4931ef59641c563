#pragma once

// Lays out a bootstrap folder the way the database initialisation reads it: the framework's own
// schema scripts (evk/dbms/evk of the source tree) in <bootstrap>/dbms/evk and a program's
// scripts in <bootstrap>/dbms/<program>.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

class TestBootstrap
{
public:
    // evk/dbms/evk of the source tree ($VORN_SOURCE_DIR).
    static QString frameworkScripts()
    {
        return QString::fromLocal8Bit(qgetenv("VORN_SOURCE_DIR")) + QStringLiteral("/evk/dbms/evk");
    }

    // Copies the framework's scripts into <bootstrap>/dbms/evk; false when there are none or a
    // copy fails.
    static bool layFrameworkScripts(const QString& bootstrap)
    {
        const QDir source(frameworkScripts());
        const QStringList names = source.entryList({QStringLiteral("*.sqlite")}, QDir::Files);
        const QString target = bootstrap + QStringLiteral("/dbms/evk");
        if (names.isEmpty() || !QDir().mkpath(target))
            return false;
        for (const QString& name : names) {
            QFile::remove(target + QLatin1Char('/') + name);
            if (!QFile::copy(source.filePath(name), target + QLatin1Char('/') + name))
                return false;
        }
        return true;
    }

    // Writes <bootstrap>/dbms/<folder>/<name>; false on error.
    static bool writeScript(const QString& bootstrap, const QString& folder, const QString& name, const QByteArray& text)
    {
        const QString dir = bootstrap + QStringLiteral("/dbms/") + folder;
        if (!QDir().mkpath(dir))
            return false;
        QFile file(dir + QLatin1Char('/') + name);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
    }
};
