// The diagnostics archive: the run's folder packed into a ZIP file with Qt's ZIP writer.

#include "api/apiboundary.h"
#include "api/include/vornapiinternal.h"

#include "evk/evkcommon/evkdatastore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtGui/private/qzipwriter_p.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
bool Failed(const QZipWriter& writer)
{
    return writer.status() != QZipWriter::NoError;
}

// The first failure is the one reported.
bool Fail(QString* failure, const QString& text)
{
    if (failure && failure->isEmpty())
        *failure = text;
    return false;
}

// Each file read whole, one at a time.
bool AddFiles(const QDir& folder, const QString& relative, QZipWriter& writer, QString* failure)
{
    // Regular files and links to them; hidden ones stay out.
    for (const QFileInfo& info : folder.entryInfoList(QDir::Files, QDir::Unsorted)) {
        const QString name = ConcatNativePath(relative, info.fileName());
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            return Fail(failure, QStringLiteral("Unable to read %1: %2").arg(name, file.errorString()));
        writer.addFile(name, file.readAll());
        if (Failed(writer))
            return Fail(failure, QStringLiteral("Unable to add %1 to the archive").arg(name));
    }
    return true;
}

bool PackFolder(const QString& root, const QString& relative, QZipWriter& writer, QString* failure)
{
    const QDir folder(ConcatNativePath(root, relative));
    if (!folder.exists())
        return Fail(failure, QStringLiteral("The folder %1 does not exist").arg(folder.path()));
    // The top folder has no entry of its own: every name is relative to it, and none starts
    // with "/", which unpacking programs would strip or refuse.
    if (!relative.isEmpty()) {
        writer.addDirectory(relative);
        if (Failed(writer))
            return Fail(failure, QStringLiteral("Unable to add %1 to the archive").arg(relative));
    }
    if (!AddFiles(folder, relative, writer, failure))
        return false;
    bool ok = true;
    // A linked folder is not followed: a link to a folder above would never end.
    for (const QString& name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted)) {
        if (!PackFolder(root, ConcatNativePath(relative, name), writer, failure))
            ok = false;
    }
    return ok;
}
}

bool ArchiveFolder(const QString& root, const QString& relative, QZipWriter& writer)
{
    return NoThrow(false, [&] { return PackFolder(root, relative, writer, nullptr); });
}

bool DoDiagnosticsEnd(const QString& archivePath, QTemporaryDir& folder, QString* failure)
{
    return NoThrow(false, [&] {
        if (!QDir(folder.path()).exists())
            return Fail(failure, QStringLiteral("The folder %1 does not exist").arg(folder.path()));
        // Written beside the archive and put in its place whole: a failed run leaves an earlier
        // archive as it was, not a broken one.
        QTemporaryFile part(archivePath + QStringLiteral(".XXXXXX"));
        if (!part.open())
            return Fail(failure, QStringLiteral("Unable to create %1: %2").arg(archivePath, part.errorString()));
        const QByteArray partPath = QFile::encodeName(part.fileName());
        QZipWriter writer(&part);
        if (!PackFolder(folder.path(), QString(), writer, failure))
            return false;
        writer.close();
        if (Failed(writer) || part.error() != QFileDevice::NoError)
            return Fail(failure, QStringLiteral("Unable to write %1: %2").arg(archivePath, part.errorString()));
        if (std::rename(partPath.constData(), QFile::encodeName(archivePath).constData()) != 0) {
            const QString error = QString::fromLocal8Bit(std::strerror(errno));
            return Fail(failure, QStringLiteral("Unable to write %1: %2").arg(archivePath, error));
        }
        part.setAutoRemove(false);
        return true;
    });
}
