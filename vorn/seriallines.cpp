#include "vorn/seriallines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {
const SerialLines* theInstance = nullptr;
}

bool SerialLines::IsSerialLine(const QString&, dev_t device) const
{
    return QFileInfo::exists(QStringLiteral("/sys/dev/char/%1:%2/device").arg(major(device)).arg(minor(device)));
}

SerialLines::Line SerialLines::Find(const QString& name, QString& refusal)
{
    if (name.isEmpty()) {
        refusal = QStringLiteral("no port named");
        return Line();
    }
    const QString path = name.contains(QLatin1Char('/')) ? name : QStringLiteral("/dev/") + name;
    const QString resolved = QFileInfo(path).canonicalFilePath();
    struct stat status {};
    if (resolved.isEmpty() || ::stat(QFile::encodeName(resolved).constData(), &status) != 0) {
        refusal = QStringLiteral("no such file");
        return Line();
    }
    if (!S_ISCHR(status.st_mode)) {
        refusal = QStringLiteral("not a character device");
        return Line();
    }
    if (!Instance().IsSerialLine(resolved, status.st_rdev)) {
        refusal = QStringLiteral("not a serial line");
        return Line();
    }
    return Line{resolved, status.st_rdev};
}

bool SerialLines::IsOpenLine(int descriptor, const Line& line)
{
    struct stat status {};
    return descriptor >= 0 && ::fstat(descriptor, &status) == 0 && S_ISCHR(status.st_mode) && status.st_rdev == line.device;
}

const SerialLines& SerialLines::Instance()
{
    static const SerialLines system;
    return theInstance ? *theInstance : system;
}

void SerialLines::SetInstance(const SerialLines* lines)
{
    theInstance = lines;
}
