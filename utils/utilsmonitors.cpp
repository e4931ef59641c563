#include "utils/utilsmonitors.h"

#include "utils/utilscommands.h"
#include "utils/utilsoutput.h"

#include "vornapiinternal.h"

bool DesktopScreens(QList<DisplayInfo>& screens)
{
    if (!DisplayList::instance().available()) {
        ErrLine("No X display: the desktop's screens cannot be read (DISPLAY is not set)");
        return false;
    }
    screens = DisplayList::instance().displays();
    return true;
}

int DoMonitors(const Words& words)
{
    if (!WordCountIs(words, 1))
        return -1;
    QList<DisplayInfo> screens;
    if (!DesktopScreens(screens))
        return -1;
    int primary = 0;
    for (int i = 0; i < screens.size(); ++i) {
        if (screens.at(i).primary) {
            primary = i;
            break;
        }
    }
    OutLine("VORN monitor layout information");
    OutLine("  found " + QByteArray::number(screens.size()) + " monitors");
    OutLine("  primary monitor is " + QByteArray::number(primary + 1));
    for (int i = 0; i < screens.size(); ++i) {
        const QRect geometry = screens.at(i).geometry;
        const QString name = HXApiGetSetting(0, QStringLiteral("monitorsetupname-%1").arg(i + 1));
        OutLine("    Monitor " + QByteArray::number(i + 1) + ":        " + Local(name));
        OutLine("      Left:   " + QByteArray::number(geometry.left()));
        OutLine("      Top:    " + QByteArray::number(geometry.top()));
        OutLine("      Right:  " + QByteArray::number(geometry.right()));
        OutLine("      Bottom: " + QByteArray::number(geometry.bottom()));
    }
    return 0;
}
