#include "tools/installermessage/installerlogscan.h"

#include <QStringList>

namespace {
const QString kTagStart = QStringLiteral("Installer[");
}

InstallerLogScan scanInstallerLog(const QByteArray& log)
{
    const QStringList lines = QString::fromLatin1(log).split(QLatin1Char('\n'));
    InstallerLogScan scan;
    int startLine = -1;
    for (int i = lines.size() - 1; i >= 0; --i) {
        const QString& line = lines.at(i);
        if (!scan.found) {
            const int at = line.indexOf(kTagStart);
            if (at < 0)
                continue;
            const int idStart = at + kTagStart.size();
            const int close = line.indexOf(QLatin1Char(']'), idStart);
            if (close < 0)
                continue;
            scan.found = true;
            scan.pidText = line.mid(idStart, close - idStart);
            scan.tag = kTagStart + scan.pidText + QLatin1Char(']');
            startLine = i;
        } else if (line.contains(scan.tag)) {
            startLine = i;
        }
    }
    for (int i = 0; i < startLine; ++i)
        scan.startOffset += lines.at(i).size() + 1;
    return scan;
}
