// The diagnostics archive: the run's folder packed into a ZIP file with Qt's ZIP writer.

#include "api/apiboundary.h"
#include "api/include/vornapiinternal.h"

#include "evk/evkcommon/evkdatastore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGui/private/qzipwriter_p.h>

namespace {
bool Failed(const QZipWriter& writer)
{
    return writer.status() != QZipWriter::NoError;
}

// Each file read whole, one at a time.
bool AddFiles(const QDir& folder, const QString& relative, QZipWriter& writer)
{
    // Regular files and links to them; hidden ones stay out.
    for (const QFileInfo& info : folder.entryInfoList(QDir::Files, QDir::Unsorted)) {
        QFile file(info.filePath());
        if (file.open(QIODevice::ReadOnly))
            writer.addFile(ConcatNativePath(relative, info.fileName()), file.readAll());
        else
            writer.addFile(ConcatNativePath(relative, info.fileName()), &file); // records the open error
        if (Failed(writer))
            return false;
    }
    return true;
}
}

bool ArchiveFolder(const QString& root, const QString& relative, QZipWriter& writer)
{
    return NoThrow(false, [&] {
        const QDir folder(ConcatNativePath(root, relative));
        if (!folder.exists())
            return false;
        // The writer ends the name with "/": the root's own entry is "/".
        writer.addDirectory(relative);
        if (Failed(writer) || !AddFiles(folder, relative, writer))
            return false;
        bool ok = true;
        // A linked folder is not followed: a link to a folder above would never end.
        for (const QString& name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted)) {
            if (!ArchiveFolder(root, ConcatNativePath(relative, name), writer))
                ok = false;
        }
        return ok;
    });
}

bool DoDiagnosticsEnd(const QString& archivePath, QTemporaryDir& folder)
{
    return NoThrow(false, [&] {
        if (!QDir(folder.path()).exists())
            return false;
        QZipWriter writer(archivePath, QIODevice::WriteOnly | QIODevice::Truncate);
        if (Failed(writer) || !writer.isWritable())
            return false;
        if (!ArchiveFolder(folder.path(), QString(), writer))
            return false;
        writer.close();
        return !Failed(writer);
    });
}
