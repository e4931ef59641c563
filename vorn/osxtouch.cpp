#include "vorn/osxtouch.h"

#include "vorn/daemonlog.h"
#include "vorn/settings.h"

#include "evk/evkcommon/evkfileutils.h"
#include "evk/evkcommon/evklog.h"
#include "platform/hideventposter.h"

namespace {
enum : int { kErr = 0x04, kDbg = 0x08, kTrc = 0x10 };
}

OSXTouch::OSXTouch()
    : QObject(nullptr)
    , EVKSql(EVKNODE(0, QString()))
{
    EVKLog(kTrc) << "OSXTouch::OSXTouch()";
    opened = HidEventPoster::instance().open();
    if (!opened) {
        EVKLog(kErr) << "IOServiceOpen() failed";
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
    const auto& digitiser = record._pe._digitiserEvent;
    const auto x = qint16(digitiser.sx);
    const auto y = qint16(digitiser.sy);
    const bool tip = digitiser.contactStatus & 0x01;
    if (digitiser.statusChanged != 0) {
        if (classic)
            EVKSleep(classicDelayMs);
        Post(tip ? HidMouseEvent::LeftMouseDown : HidMouseEvent::LeftMouseUp, x, y);
    }
    buttonDown = tip;
    Post(tip ? HidMouseEvent::LeftMouseDragged : HidMouseEvent::MouseMoved, x, y);
}

void OSXTouch::Post(int type, qint16 x, qint16 y)
{
    if (!opened)
        return;
    HidMouseEvent event;
    event.type = type;
    event.x = x;
    event.y = y;
    HidEventPoster::instance().postMouseEvent(event);
    // One line a posted event: only with the verbose debug option.
    if (DaemonLog::Options() & DaemonLog::kDebugHigh)
        EVKLog(kDbg) << "OSXTouch posted event " << type << " at " << x << "," << y;
}
