#include "vorn/osxtouch.h"

#include "vorn/daemonlog.h"
#include "vorn/globalsettings.h"
#include "vorn/pipeline/monitorlayout.h"
#include "vorn/settings.h"

#include "evk/evkcommon/evkfileutils.h"
#include "evk/evkcommon/evklog.h"
#include "platform/hideventposter.h"

OSXTouch::OSXTouch()
    : QObject(nullptr)
    , EVKSql(EVKNODE(0, QString()))
{
    EVKLog(EVKLog::Trc) << "OSXTouch::OSXTouch()";
    opened = HidEventPoster::instance().open();
    if (!opened) {
        EVKLog(EVKLog::Err) << "No uinput virtual pointer: touches are not posted as mouse events";
        return;
    }
    classic = Settings::GetControllerSetting(*this, QStringLiteral("0"), QStringLiteral("osxtouch.classic")).toInt() != 0;
}

OSXTouch* OSXTouch::Instance()
{
    static OSXTouch* instance = new OSXTouch;
    return instance;
}

void OSXTouch::PostTouchEvent(const _PointerEvent& record)
{
    FollowDesktop();
    const auto& digitiser = record._pe._digitiserEvent;
    const auto x = qint16(digitiser.sx);
    const auto y = qint16(digitiser.sy);
    const bool tip = digitiser.contactStatus & _DigitiserTip;
    if (digitiser.statusChanged != 0) {
        if (classic)
            EVKSleep(classicDelayMs);
        Post(tip ? HidMouseEvent::LeftMouseDown : HidMouseEvent::LeftMouseUp, x, y);
    }
    buttonDown = tip;
    Post(tip ? HidMouseEvent::LeftMouseDragged : HidMouseEvent::MouseMoved, x, y);
}

// The layout is read from the settings cache with every record, but parsed only when it changed.
void OSXTouch::FollowDesktop()
{
    Globals* globals = Globals::Instance();
    const QString metrics = globals->GetSetting(QStringLiteral("monitorsetupmetrics"));
    const QString count = globals->GetSetting(QStringLiteral("monitorsetupcount"));
    if (metrics == theMetrics && count == theMonitorCount)
        return;
    theMetrics = metrics;
    theMonitorCount = count;
    const MonitorRect desktop = MonitorLayout(metrics).Desktop(count.toLongLong());
    HidEventPoster::instance().setDesktop(desktop.ToRect());
}

void OSXTouch::Post(int type, qint16 x, qint16 y)
{
    // Without the service the event still goes to it: its recorder keeps what would be posted.
    HidMouseEvent event;
    event.type = type;
    event.x = x;
    event.y = y;
    HidEventPoster::instance().postMouseEvent(event);
    // One line a posted event: only with the verbose debug option.
    if (DaemonLog::Options() & EVKLog::DebugHigh)
        EVKLog(EVKLog::Dbg) << "OSXTouch posted event " << type << " at " << x << "," << y;
}
