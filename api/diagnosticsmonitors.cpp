// The monitor layout block of a diagnostics report: the desktop's displays with their edges, and
// the names the tray agent published for them.

#include "api/apiboundary.h"
#include "api/include/vornapiinternal.h"

#include "platform/displaylist.h"

namespace {
int PrimaryIndex(const QList<DisplayInfo>& displays)
{
    for (int i = 0; i < displays.size(); ++i) {
        if (displays.at(i).primary)
            return i;
    }
    return -1;
}

void AppendDisplay(QStringList& report, int number, const QRect& geometry)
{
    const QString name = HXApiGetSetting(0, QStringLiteral("monitorsetupname-%1").arg(number));
    report << QStringLiteral("    Monitor %1:        ").arg(number) + name;
    // Right and bottom are the last pixels inside.
    report << QStringLiteral("      Left:   %1").arg(geometry.left());
    report << QStringLiteral("      Top:    %1").arg(geometry.top());
    report << QStringLiteral("      Right:  %1").arg(geometry.right());
    report << QStringLiteral("      Bottom: %1").arg(geometry.bottom());
}
}

void DoMonitors(QStringList& report)
{
    NoThrowVoid([&] {
        const DisplayList& displayList = DisplayList::instance();
        if (!displayList.available()) {
            report << QStringLiteral("VORN monitor layout information is not available without a GUI application object");
            return;
        }
        const QList<DisplayInfo> displays = displayList.displays();
        report << QStringLiteral("VORN monitor layout information");
        report << QStringLiteral("  found %1 monitors").arg(displays.size());
        report << QStringLiteral("  primary monitor is %1").arg(PrimaryIndex(displays) + 1);
        for (int i = 0; i < displays.size(); ++i)
            AppendDisplay(report, i + 1, displays.at(i).geometry);
    });
}
