#pragma once

// A private system root that dpkg installs packages into, with a database and a log of its own.
// The maintainer scripts run without a chroot, DPKG_ROOT naming the root, as Debian's systemd
// helpers support; systemctl and deb-systemd-invoke are stand-ins first on the PATH, so that a
// host whose systemd runs is never asked to reload, start or stop anything.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

class DpkgRoot
{
public:
    DpkgRoot()
    {
        const QDir folder(theFolder.path());
        theValid = theFolder.isValid() && folder.mkpath("root/var/lib/dpkg/info")
                   && folder.mkpath("root/var/lib/dpkg/updates") && folder.mkpath("bin")
                   && write(path("/var/lib/dpkg/status"), QByteArray());
        for (const char* stub : {"systemctl", "deb-systemd-invoke"}) {
            const QString file = folder.filePath(QString("bin/") + stub);
            theValid = theValid && write(file, "#!/bin/sh\nexit 0\n")
                       && QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }

    bool isValid() const { return theValid; }

    // A path of the private root, as "/opt/vorn" names it on a system.
    QString path(const QString& systemPath) const { return theFolder.filePath("root") + systemPath; }

    // dpkg with these arguments (-i file, -r name, --purge name) on the root; false when it
    // failed or did not end, with its output in output().
    bool dpkg(const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PATH", theFolder.filePath("bin") + ':' + environment.value("PATH") + ":/usr/sbin:/sbin");
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        // The package's libraries are the host's: only the scripts and the files are looked at.
        process.start("dpkg", QStringList{"--root", path(""), "--log", theFolder.filePath("dpkg.log"),
                                          "--force-script-chrootless", "--force-depends"}
                                  + arguments);
        // No question is answered: a conffile prompt ends dpkg with an error.
        process.closeWriteChannel();
        const bool ended = process.waitForFinished(25000);
        theOutput = process.readAll();
        return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    QByteArray output() const { return theOutput; }

    static bool write(const QString& file, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
    }

private:
    QTemporaryDir theFolder;
    QByteArray theOutput;
    bool theValid = false;
};
