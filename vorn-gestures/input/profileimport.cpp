#include "vorn-gestures/input/profileimport.h"

#include "vorn-tuio/driverhelpers.h"
#include "vorn-gestures/shell/gestureshell.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QtDebug>

namespace {
// Only the gestures app's own preferences may come from a profile: the driver's other settings
// (device, calibration and path settings) are no business of a file any user may hand in.
const QString kWritablePrefix = QStringLiteral("gesture ");

// The section a header names: 0 for the global settings, a device handle, or -1 when unsupported.
int sectionOf(const QString& header)
{
    QString name = header;
    name.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    const QStringList parts = name.split(QLatin1Char('\\'));
    if ((parts.size() == 2 || parts.size() == 3) && parts.at(0) == QLatin1String("vorn")
        && parts.at(1) == QLatin1String("parameters")) {
        const int handle = parts.size() == 2 ? 0 : parts.at(2).toInt(); // not a number: 0
        // A device handle is 8 bits: a larger number would name another device.
        if (handle >= 0 && handle <= 255)
            return handle;
    }
    qWarning().noquote() << "Section not supported: " + name;
    return -1;
}

// A line as the file holds it: blanks around it removed, up to its first NUL, read as Latin-1,
// without carriage returns and line feeds.
QString cleanLine(QByteArray line)
{
    line = line.trimmed();
    const int nul = line.indexOf('\0');
    if (nul >= 0)
        line.truncate(nul);
    QString text = QString::fromLatin1(line);
    text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    return text;
}

void writeSetting(int section, const QString& key, const QString& value)
{
    if (section < 0) {
        qWarning().noquote() << "Ignoring setting outside a supported section: " + key;
        return;
    }
    if (!key.startsWith(kWritablePrefix)) {
        qWarning().noquote() << "Ignoring setting that is not a gesture preference: " + key;
        return;
    }
    if (value.startsWith(QLatin1String("0x"))) {
        bool number = false;
        const qlonglong parsed = value.toLongLong(&number, 16);
        if (!number) {
            qWarning() << "Error: setting" << key << "has invalid integer value:" << value;
            return;
        }
        if (!vornSetSettingAsInt(quint8(section), key, int(qint32(parsed))))
            qWarning() << "Error updating setting. Section:" << section << ", key:" << key << ", value:" << int(parsed);
        return;
    }
    if (!vornSetSetting(quint8(section), key, value))
        qWarning() << "Error updating setting. Section:" << section << ", key:" << key << ", value:" << value;
}
}

int importProfileFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        qWarning().noquote() << "File not found: " + path;
        return -1;
    }
    QFile file(path);
    if (!info.isFile() || info.size() > kMaxProfileBytes || !file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Unable to open: " + path;
        return -1;
    }
    // Read whole, within the bound: a file that grows meanwhile is not followed.
    const QByteArray content = file.read(kMaxProfileBytes + 1);
    if (content.size() > kMaxProfileBytes) {
        qWarning().noquote() << "Unable to open: " + path;
        return -1;
    }
    int section = -1;
    for (const QByteArray& raw : content.split('\n')) {
        const QString line = cleanLine(raw);
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            section = sectionOf(line);
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals < 0) {
            qWarning().noquote() << "Ignoring line with syntax error: " + line;
            continue;
        }
        writeSetting(section, line.left(equals), line.mid(equals + 1));
    }
    GestureShell::instance().clearCaches();
    return 0;
}
