#pragma once

// The suite installed by "cmake --install" of this build (VORN_BUILD_DIR) into a temporary
// folder, as a user installs it, and the programs that look at what it laid.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

class InstalledTree
{
public:
    // Runs "cmake --install" into prefix, behind the command words of runAs when given (another
    // user's rights); the exit status, -1 when it did not end. Its merged output goes to output.
    static int install(const QString& prefix, QByteArray* output, const QStringList& runAs = QStringList())
    {
        const QStringList command = runAs + QStringList{VORN_CMAKE_COMMAND, "--install", buildDir(), "--prefix", prefix};
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(command.first(), command.mid(1));
        const bool ended = process.waitForFinished(25000);
        *output = process.readAll();
        return ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    static QString buildDir() { return QString::fromLocal8Bit(qgetenv("VORN_BUILD_DIR")); }

    // Installs into a new temporary folder's "root"; false with the output in error().
    bool install()
    {
        if (!theFolder.isValid()) {
            theError = "no temporary folder";
            return false;
        }
        QByteArray output;
        if (install(root(), &output) != 0) {
            theError = QString::fromLocal8Bit(output);
            return false;
        }
        return true;
    }

    QString root() const { return theFolder.filePath("root"); }
    QString folder() const { return theFolder.path(); }
    QString error() const { return theError; }
    QString path(const QString& text) const { return root() + text; }

    // The paths of the install's list, as the code names them.
    QStringList listed() const
    {
        QFile list(path("/Library/Application Support/VORN/installed-files"));
        if (!list.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(list.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    // The program a desktop entry's Exec line or a unit's ExecStart line starts: its first word,
    // or the first after "env" and its assignments; quotes undone.
    static QString programOf(const QString& line)
    {
        static const QRegularExpression word(R"re("((?:[^"\\]|\\.)*)"|(\S+))re");
        auto words = word.globalMatch(line);
        bool afterEnv = false;
        while (words.hasNext()) {
            const QRegularExpressionMatch match = words.next();
            const QString text = match.captured(1).isNull() ? match.captured(2) : match.captured(1);
            if (!afterEnv && text == "env") {
                afterEnv = true;
                continue;
            }
            if (afterEnv && text.contains('=') && !text.startsWith('/'))
                continue;
            return text;
        }
        return {};
    }

    // The value of key= in a desktop entry or unit file.
    static QString valueOf(const QString& file, const QString& key)
    {
        QFile entry(file);
        if (!entry.open(QIODevice::ReadOnly))
            return {};
        for (const QByteArray& line : entry.readAll().split('\n')) {
            if (line.startsWith(key.toUtf8() + '='))
                return QString::fromUtf8(line.mid(key.size() + 1));
        }
        return {};
    }

    // Files of the tree that name a library this host lacks (ldd), one "file: line" each.
    QStringList unresolvedLibraries() const
    {
        QStringList missing;
        const QStringList files = allFiles();
        for (const QString& file : files) {
            QFile bytes(file);
            if (!bytes.open(QIODevice::ReadOnly) || bytes.read(4) != "\x7f" "ELF")
                continue;
            QProcess ldd;
            ldd.start("ldd", {file});
            ldd.waitForFinished(10000);
            for (const QByteArray& line : ldd.readAllStandardOutput().split('\n')) {
                if (line.contains("not found"))
                    missing << file + ": " + QString::fromLocal8Bit(line.trimmed());
            }
        }
        return missing;
    }

    // Every file and link below the root, as host paths.
    QStringList allFiles() const
    {
        QStringList files;
        collect(root(), &files);
        return files;
    }

private:
    static void collect(const QString& folder, QStringList* files)
    {
        const QFileInfoList entries =
            QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QFileInfo& entry : entries) {
            if (entry.isDir() && !entry.isSymLink())
                collect(entry.filePath(), files);
            else
                *files << entry.filePath();
        }
    }

    QTemporaryDir theFolder;
    QString theError;
};
