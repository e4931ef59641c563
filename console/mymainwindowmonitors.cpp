// The monitor watcher: the session's layout and display names published into the driver's
// global settings, and the displays' rotations copied to the devices bound to them.

#include "console/agentsettings.h"
#include "console/displaymetrics.h"
#include "console/mymainwindow.h"

#include "platform/displaylist.h"
#include "platform/hideventposter.h"
#include "vornapiinternal.h"

namespace {
const QString kMetrics = QStringLiteral("monitorsetupmetrics");
const QString kNamePrefix = QStringLiteral("monitorsetupname-");
const char* const kRotation = "private.screen_rotation.angle";

QString group(const QRect& geometry)
{
    QString text;
    for (int value : {geometry.left(), geometry.top(), geometry.bottom(), geometry.right()})
        text += QString::number(value) + QLatin1Char(':');
    return text;
}

QRect primaryGeometry(const QList<DisplayInfo>& screens)
{
    for (const DisplayInfo& screen : screens) {
        if (screen.primary)
            return screen.geometry;
    }
    return screens.isEmpty() ? QRect() : screens.first().geometry;
}
}

QString MyMainWindow::layoutText(const QList<DisplayInfo>& screens) const
{
    QString text = group(primaryGeometry(screens));
    for (const DisplayInfo& screen : screens)
        text += group(screen.geometry);
    std::map<quint32, double> rotations;
    GetDisplayRotations(rotations);
    for (const auto& rotation : rotations)
        text += QString::number(rotation.second, 'g', 6) + QLatin1Char(':');
    return text;
}

QString MyMainWindow::GetMonitorNameAt(const QRect& rect)
{
    std::vector<std::pair<QString, QRect>> metrics;
    GetConnectedMonitorMetrics(metrics);
    const QPoint centre((rect.left() + rect.right()) / 2, (rect.top() + rect.bottom()) / 2);
    for (const auto& display : metrics) {
        if (display.second.contains(centre))
            return display.first;
    }
    return QStringLiteral("<unnamed>");
}

// Whether a stored display name differs from the current one; false as well when a display has
// no name yet, since then nothing is to be written this tick.
bool MyMainWindow::namesDiffer(const QList<DisplayInfo>& screens)
{
    bool changed = false;
    for (int i = 0; i < screens.size(); ++i) {
        const QString name = GetMonitorNameAt(screens.at(i).geometry);
        if (name.isEmpty())
            return false;
        if (AgentSettings::text(0, kNamePrefix + QString::number(i + 1)) != name) {
            mpdPrev.clear();
            changed = true;
        }
    }
    return changed;
}

void MyMainWindow::publish(const QString& layout, const QList<DisplayInfo>& screens)
{
    mpdPrev = layout;
    AgentSettings::setInteger(0, "monitorsetupcount", screens.size());
    AgentSettings::setText(0, kMetrics, layout);
    // Names go as they are (UTF-8): their read back compares equal, so each is published once.
    for (int i = 0; i < screens.size(); ++i)
        AgentSettings::setText(0, kNamePrefix + QString::number(i + 1), GetMonitorNameAt(screens.at(i).geometry));
    HidEventPoster::instance().setDesktop(desktopGeometry());
    HXApiDisplayChange();
    OnDisplayChange();
}

void MyMainWindow::OnMonitorWatcher()
{
    if (AgentSettings::integer(0, "monitorsetupmetrics.manual") != 0)
        return;
    // The screens of this tick: every step below works on the same list.
    const QList<DisplayInfo> screens = DisplayList::instance().displays();
    const QString layout = layoutText(screens);
    if (mpdPrev.isEmpty())
        mpdPrev = AgentSettings::text(0, kMetrics);
    if (mpdPrev == layout && !namesDiffer(screens))
        return;
    publish(layout, screens);
}

void MyMainWindow::OnDisplayChange()
{
    std::map<quint32, double> rotations;
    GetDisplayRotations(rotations);
    const QList<DisplayInfo> displays = DisplayList::instance().activeDisplays();
    for (const auto& rotation : rotations) {
        for (const DisplayInfo& display : displays) {
            if (display.id == rotation.first)
                SetRotateForScreenWithOrigin(display.geometry.topLeft(), int(rotation.second));
        }
    }
}

void MyMainWindow::SetRotateForScreenWithOrigin(const QPoint& origin, int angle)
{
    const QList<DisplayInfo> screens = DisplayList::instance().displays();
    for (int i = 0; i < screens.size(); ++i) {
        if (!screens.at(i).geometry.contains(origin))
            continue;
        const QList<unsigned char> devices = AgentSettings::devices();
        for (unsigned char device : devices) {
            if (AgentSettings::integer(device, "monitor_number") != i + 1)
                continue;
            if (AgentSettings::integer(device, kRotation) != angle)
                AgentSettings::setInteger(device, kRotation, angle);
        }
    }
}
