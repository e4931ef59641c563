#pragma once

// Compares what the parser measured with the layout a fixture states.

#include "hidfixtures.h"
#include "vorn/hid/hidparser2.h"

#include <QStringList>

namespace hidfixtures {

// One line per field that differs, empty when the parser found the stated layout.
inline QStringList LayoutMismatches(const HIDParser2 &parser, const Device &device)
{
    QStringList mismatches;
    auto check = [&mismatches](const QString &what, qint64 got, qint64 expected) {
        if (got != expected)
            mismatches.append(QStringLiteral("%1: got %2, expected %3").arg(what).arg(got).arg(expected));
    };
    QList<int> ids;
    for (const ContactLayout &layout : device.reports)
        ids.append(layout.reportId);
    if (parser.SuppportedReports() != ids) {
        QStringList got;
        for (int id : parser.SuppportedReports())
            got.append(QString::number(id));
        mismatches.append(QStringLiteral("supported reports: got [%1]").arg(got.join(QLatin1Char(','))));
    }
    for (const ContactLayout &layout : device.reports) {
        const HIDParser2::hidmetrics m = parser.metrics.value(layout.reportId);
        const QString report = QStringLiteral("report %1 ").arg(layout.reportId);
        check(report + QStringLiteral("contact start"), m.contactStartPosition, layout.contactStart);
        check(report + QStringLiteral("contact length"), m.contactReportLength, layout.contactLength);
        check(report + QStringLiteral("contacts"), m.contactsPerReport, layout.contacts);
        check(report + QStringLiteral("count position"), m.contactCountPosition, layout.countPosition);
        check(report + QStringLiteral("tip switch"), m.tipSwitchPos, layout.tipSwitch);
        check(report + QStringLiteral("identifier start"), m.stylusStart, layout.idStart);
        check(report + QStringLiteral("identifier bits"), m.stylusBits, layout.idBits);
        check(report + QStringLiteral("x start"), m.xStart, layout.xStart);
        check(report + QStringLiteral("x bits"), m.xBits, layout.xBits);
        check(report + QStringLiteral("y start"), m.yStart, layout.yStart);
        check(report + QStringLiteral("y bits"), m.yBits, layout.yBits);
        check(report + QStringLiteral("packet length"), m.packetLength, layout.packetLength);
    }
    check(QStringLiteral("max contacts report"), parser.ReportForMaxContacts(), device.maxContactsReport);
    check(QStringLiteral("device mode report"), parser.ReportForDeviceMode(), device.deviceModeReport);
    return mismatches;
}

} // namespace hidfixtures
