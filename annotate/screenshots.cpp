#include "annotate/screenshots.h"

#include "annotate/annotateprefs.h"
#include "annotate/devicequeries.h"

#include "platform/privatefolder.h"
#include "platform/trustedpath.h"
#include "platform/useridentity.h"
#include "appkit/driver/driverhelpers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QRandomGenerator>
#include <QScreen>
#include <QSet>
#include <QStandardPaths>
#include <QToolTip>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vornannotate {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("Screenshots", text);
}

// Writes the picture under a new name of its own in folder and renames it to name, so that
// whatever lies at name (a link another user left there included) is replaced, never written
// through; a failed save leaves nothing behind and says why in reason.
bool savePicture(const QPixmap& picture, int folder, const QString& name, QString* reason)
{
    const QByteArray target = QFile::encodeName(name);
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
        temporary = '.' + target + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 16);
        fd = ::openat(folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        *reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    QFile file;
    bool saved = false;
    if (file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        saved = picture.save(&file, "PNG") && file.flush();
        if (!saved)
            *reason = file.error() != QFileDevice::NoError ? file.errorString() : tr("the picture could not be written");
        file.close();
    } else {
        *reason = file.errorString();
        ::close(fd);
    }
    if (saved && ::renameat(folder, temporary.constData(), folder, target.constData()) != 0) {
        *reason = QString::fromLocal8Bit(std::strerror(errno));
        saved = false;
    }
    if (!saved)
        ::unlinkat(folder, temporary.constData(), 0);
    return saved;
}

void appendList(QString& report, const QStringList& files, const char* one, const char* several)
{
    if (files.isEmpty())
        return;
    if (!report.isEmpty())
        report += QStringLiteral("\n\n");
    report += files.size() == 1 ? tr(one) : tr(several);
    for (const QString& file : files)
        report += QStringLiteral("\n%1").arg(file);
}

} // namespace

QList<int> sorted(const QList<int>& list)
{
    QList<int> copy = list;
    std::sort(copy.begin(), copy.end());
    return copy;
}

UniqueFd openCaptureFolder(const QString& path)
{
    const uint uid = UserIdentity::instance().currentUid();
    UniqueFd folder = TrustedPath::openFolder(path, uid, TrustedPath::FollowTrustedLinks, nullptr);
    struct stat info {};
    if (!folder.isValid() || ::fstat(folder.get(), &info) != 0 || info.st_uid != uid || !(info.st_mode & S_IWUSR))
        return {};
    // TrustedPath lets a sticky root folder (as /tmp) pass on the way: no one else can replace what
    // lies in it. Others could still read the captures that land in it.
    if (info.st_mode & (S_IWGRP | S_IWOTH))
        return {};
    return folder;
}

QString saveScreenshots(const QPoint& pos)
{
    QString path = getStringPreference(QStringLiteral("annotate_capture_path"), QString());
    QString report;
    UniqueFd folder;
    if (!path.isEmpty()) {
        const char* problem = nullptr;
        const bool exists = QFileInfo::exists(path);
        if (exists)
            folder = openCaptureFolder(path);
        if (!exists)
            problem = QT_TRANSLATE_NOOP("Screenshots", "Error: the screen capture save path does not exist:");
        else if (!folder.isValid())
            problem = QT_TRANSLATE_NOOP("Screenshots", "Error: do not have permission to save to screen capture path:");
        if (problem) {
            qWarning() << problem << path;
            qWarning() << "Using default path instead";
            report = QStringLiteral("%1\n%2\n%3").arg(tr(problem), path, tr("(Using default path instead)"));
            path.clear();
        }
    }
    QString folderProblem;
    if (path.isEmpty()) {
        path = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        // The user's own pictures folder, wherever the user's links lead it.
        if (PrivateFolder::make(path, &folderProblem)) {
            folder.reset(::open(QFile::encodeName(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (!folder.isValid())
                folderProblem = QString::fromLocal8Bit(std::strerror(errno));
        }
    }

    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd-HH.mm.ss"));
    QSet<int> distinct;
    for (unsigned char device : vornConnectedDevices())
        distinct.insert(vornDeviceMonitor(device));
    const QList<int> monitors = sorted(distinct.values());

    QToolTip::showText(pos, QString());
    QStringList saved;
    QStringList failed;
    for (int monitor : monitors) {
        const QString file = joinPaths(path, {QStringLiteral("annotate-capture-monitor-%1-%2.png").arg(monitor).arg(stamp)});
        QScreen* screen = screenForVORNMonitorNumber(monitor);
        if (!screen) {
            qWarning() << "Error: couldn't get screen for VORN monitor number:" << monitor;
            failed << file + QStringLiteral(": ") + tr("no screen shows this monitor");
            continue;
        }
        const QRect area = screen->geometry();
        const QPixmap picture = screen->grabWindow(0, area.left(), area.top(), area.width(), area.height());
        // An empty grab (no window system to read from) is a failed save, not an empty file.
        QString reason = folderProblem;
        if (reason.isEmpty() && picture.isNull())
            reason = tr("the screen could not be read");
        if (reason.isEmpty() && savePicture(picture, folder.get(), QFileInfo(file).fileName(), &reason)) {
            qWarning() << "Saved screenshot to:" << file;
            saved << file;
        } else {
            qWarning() << "Error: failed to save screenshot to:" << file << reason;
            failed << file + QStringLiteral(": ") + reason;
        }
    }
    appendList(report, saved, QT_TRANSLATE_NOOP("Screenshots", "Saved screenshot to:"),
               QT_TRANSLATE_NOOP("Screenshots", "Saved screenshots to:"));
    appendList(report, failed, QT_TRANSLATE_NOOP("Screenshots", "Failed to save screenshot to:"),
               QT_TRANSLATE_NOOP("Screenshots", "Failed to save screenshots to:"));
    QToolTip::showText(pos, report, nullptr, QRect(), 8000);
    return report;
}

} // namespace vornannotate
