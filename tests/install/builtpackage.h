#pragma once

// The Debian package that "cpack -G DEB" makes from this build (VORN_BUILD_DIR) in a temporary
// folder, with its list of contents, its files and its control files unpacked beside it.

#include "installedtree.h"

#include <QMap>

class BuiltPackage
{
public:
    // Makes the package and unpacks it; false with the reason in error().
    bool make()
    {
        if (!theFolder.isValid()) {
            theError = "no temporary folder";
            return false;
        }
        QProcess cpack;
        cpack.setWorkingDirectory(theFolder.path());
        cpack.setProcessChannelMode(QProcess::MergedChannels);
        cpack.start(VORN_CPACK_COMMAND, {"-G", "DEB", "--config", InstalledTree::buildDir() + "/CPackConfig.cmake",
                                         "-B", theFolder.path()});
        // Bounds a hang only: a sanitized build's programs take cpack's strip and shlibdeps a while.
        const bool ended = cpack.waitForFinished(300000);
        theError = QString::fromLocal8Bit(cpack.readAll());
        if (!ended || cpack.exitCode() != 0)
            return false;
        const QStringList packages = QDir(theFolder.path()).entryList({"vorn_*.deb"});
        if (packages.size() != 1) {
            theError = "cpack made " + packages.join(", ");
            return false;
        }
        theFile = theFolder.filePath(packages.first());
        // "-rwxr-xr-x root/root 1234 2026-01-01 00:00 ./path[ -> target]"
        const QString listing = QString::fromUtf8(output("dpkg-deb", {"-c", theFile}));
        for (const QString& line : listing.split('\n', Qt::SkipEmptyParts)) {
            const QString entry = line.section(' ', 5, -1, QString::SectionSkipEmpty);
            const QString path = entry.section(" -> ", 0, 0);
            theContents << path;
            if (line.startsWith('l'))
                theLinks.insert(path, entry.section(" -> ", 1));
        }
        output("dpkg-deb", {"-x", theFile, tree()});
        output("dpkg-deb", {"--control", theFile, theFolder.filePath("control")});
        theError = "the package holds too little: " + listing;
        return theContents.size() > 40 && QFileInfo(tree()).isDir();
    }

    QString error() const { return theError; }
    QString file() const { return theFile; }
    // Its paths as "./opt/vorn/...", and its links with their targets.
    QStringList contents() const { return theContents; }
    QMap<QString, QString> links() const { return theLinks; }
    // The folder its files were unpacked into.
    QString tree() const { return theFolder.filePath("tree"); }
    QString controlPath(const QString& name) const { return theFolder.filePath("control/" + name); }
    QByteArray controlFile(const QString& name) const { return readAll(controlPath(name)); }

    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // What a program printed given input, or nothing when it failed.
    static QByteArray output(const QString& program, const QStringList& arguments, const QByteArray& input = {})
    {
        QProcess process;
        process.start(program, arguments);
        process.write(input);
        process.closeWriteChannel();
        if (!process.waitForFinished(25000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
            return QByteArray();
        }
        return process.readAllStandardOutput();
    }

private:
    QTemporaryDir theFolder;
    QString theFile;
    QString theError;
    QStringList theContents;
    QMap<QString, QString> theLinks;
};
