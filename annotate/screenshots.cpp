#include "annotate/screenshots.h"

#include "annotate/annotateprefs.h"
#include "annotate/devicequeries.h"

#include "platform/useridentity.h"
#include "vorn-tuio/driverhelpers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QStandardPaths>
#include <QToolTip>

#include <algorithm>

#include <sys/stat.h>

namespace vornannotate {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("Screenshots", text);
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

bool isSafeCaptureFolder(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    if (info.st_uid != UserIdentity::instance().currentUid())
        return false;
    if (info.st_mode & (S_IWGRP | S_IWOTH))
        return false;
    return QFileInfo(path).isWritable();
}

QString saveScreenshots(const QPoint& pos)
{
    QString path = getStringPreference(QStringLiteral("annotate_capture_path"), QString());
    QString report;
    if (!path.isEmpty()) {
        const char* problem = nullptr;
        if (!QFileInfo::exists(path))
            problem = QT_TRANSLATE_NOOP("Screenshots", "Error: the screen capture save path does not exist:");
        else if (!isSafeCaptureFolder(path))
            problem = QT_TRANSLATE_NOOP("Screenshots", "Error: do not have permission to save to screen capture path:");
        if (problem) {
            qWarning() << problem << path;
            qWarning() << "Using default path instead";
            report = QStringLiteral("%1\n%2\n%3").arg(tr(problem), path, tr("(Using default path instead)"));
            path.clear();
        }
    }
    if (path.isEmpty())
        path = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);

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
            failed << file;
            continue;
        }
        const QRect area = screen->geometry();
        const QPixmap picture = screen->grabWindow(0, area.left(), area.top(), area.width(), area.height());
        // An empty grab (no window system to read from) is a failed save, not an empty file.
        if (!picture.isNull() && picture.save(file)) {
            qWarning() << "Saved screenshot to:" << file;
            saved << file;
        } else {
            qWarning() << "Error: failed to save screenshot to:" << file;
            failed << file;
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
