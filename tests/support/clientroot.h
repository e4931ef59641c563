#pragma once

// A data root for a library client in a process of its own, usable by whichever user that
// process runs as: the root and its data store readable and writable for everyone, and a
// vorn.ini naming the daemon's port. Its environment puts VORN_ROOT, HOME, XDG_CONFIG_HOME and
// TMPDIR inside it.

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <sys/stat.h>

class ClientRoot
{
public:
    bool prepare(quint16 port)
    {
        const QString store = theRoot.path() + QStringLiteral("/Library/Preferences/vorn");
        if (!QDir().mkpath(store))
            return false;
        for (const QString& folder : {theRoot.path(), theRoot.path() + QStringLiteral("/Library"),
                                      theRoot.path() + QStringLiteral("/Library/Preferences"), store})
            ::chmod(QFile::encodeName(folder).constData(), 0777);
        QFile ini(store + QStringLiteral("/vorn.ini"));
        const QByteArray text = "[server]\nport=" + QByteArray::number(port) + "\n";
        if (!ini.open(QIODevice::WriteOnly) || ini.write(text) != text.size())
            return false;
        ini.close();
        ::chmod(QFile::encodeName(ini.fileName()).constData(), 0644);
        return true;
    }

    QString path() const { return theRoot.path(); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VORN_ROOT"), theRoot.path());
        environment.insert(QStringLiteral("HOME"), theRoot.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), theRoot.path() + QStringLiteral("/.config"));
        // Its temporary folder where whichever user it runs as may make one.
        environment.insert(QStringLiteral("TMPDIR"), theRoot.path());
        return environment;
    }

private:
    QTemporaryDir theRoot;
};
