#include "platform/x11/rawinputlistener.h"

#include "platform/inputsources.h"
#include "platform/mackeytable.h"
#include "platform/x11/modifiermasks.h"
#include "platform/x11/postedinput.h"
#include "platform/quartzevent.h"
#include "platform/quartzeventtap.h"
#include "platform/x11/xconnection.h"

#include <QList>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <bitset>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {
Q_LOGGING_CATEGORY(lcRawInput, "vorn.platform.rawinput", QtWarningMsg)

using E = MacEventType;

enum WheelButton { WheelUp = 4, WheelDown = 5, WheelLeft = 6, WheelRight = 7 };

// The Quartz button number of an X button (the wheel buttons have none).
int quartzButtonOf(int xButton)
{
    switch (xButton) {
    case 1: return 0;
    case 3: return 1;
    case 2: return 2;
    default: return xButton > WheelRight ? xButton - 5 : -1;
    }
}

int buttonType(int quartzButton, bool press)
{
    switch (quartzButton) {
    case 0: return press ? E::LeftMouseDown : E::LeftMouseUp;
    case 1: return press ? E::RightMouseDown : E::RightMouseUp;
    default: return press ? E::OtherMouseDown : E::OtherMouseUp;
    }
}

quint64 uptimeNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return quint64(now.tv_sec) * 1000000000ull + quint64(now.tv_nsec);
}
}

class RawInputListener::Worker
{
public:
    Worker(std::unique_ptr<XConnection> connection, int opcode)
        : theX(std::move(connection))
        , theOpcode(opcode)
    {
    }

    void add(Sink* sink)
    {
        QMutexLocker lock(&theSinksMutex);
        theSinks.append(sink);
    }
    void remove(Sink* sink)
    {
        QMutexLocker lock(&theSinksMutex);
        theSinks.removeAll(sink);
    }

    void run(int wake, std::atomic<bool>& alive, std::atomic<bool>& stopping);
    bool select();

private:
    bool wanted(int type)
    {
        QMutexLocker lock(&theSinksMutex);
        for (Sink* sink : qAsConst(theSinks)) {
            if (sink->isEnabled() && (sink->typeMask() & QuartzEventTap::maskBit(type)))
                return true;
        }
        return false;
    }
    void dispatch(const QuartzEvent& event)
    {
        QMutexLocker lock(&theSinksMutex);
        for (Sink* sink : qAsConst(theSinks)) {
            if (sink->isEnabled() && (sink->typeMask() & QuartzEventTap::maskBit(event.type)))
                sink->deliver(event);
        }
    }

    void readState();
    void readDevices();
    void handle(XEvent& event);
    void raw(const XIRawEvent& raw);
    QuartzEvent eventOf(const XIRawEvent& raw, bool* own);
    quint64 heldFlags() const;

    std::unique_ptr<XConnection> theX;
    const int theOpcode;
    QMutex theSinksMutex;
    QList<Sink*> theSinks;
    // The input state as the raw events tell it, for the drag types and the flags.
    QSet<int> theHeldButtons;
    std::bitset<256> theHeldKeys;
    ModifierMasks theMasks;
    QSet<int> theXTestDevices;
};

// On the thread that starts the listener, before its own thread runs: every event after start()
// is seen.
bool RawInputListener::Worker::select()
{
    Display* display = theX->display();
    unsigned char raw[XIMaskLen(XI_LASTEVENT)] = {};
    for (int type : {XI_RawMotion, XI_RawButtonPress, XI_RawButtonRelease, XI_RawKeyPress, XI_RawKeyRelease})
        XISetMask(raw, type);
    unsigned char hierarchy[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(hierarchy, XI_HierarchyChanged);
    XIEventMask masks[2] = {{XIAllMasterDevices, int(sizeof raw), raw}, {XIAllDevices, int(sizeof hierarchy), hierarchy}};
    XISelectEvents(display, DefaultRootWindow(display), masks, 2);
    readDevices();
    readState();
    return theX->checkedSync();
}

// What is held when listening starts; the raw events keep it from then on.
void RawInputListener::Worker::readState()
{
    Display* display = theX->display();
    theMasks = ModifierMasks::read(display);
    char keys[32] = {};
    XQueryKeymap(display, keys);
    theHeldKeys.reset();
    for (int code = 0; code < 256; ++code) {
        if (keys[code / 8] & (1 << (code % 8)))
            theHeldKeys.set(size_t(code));
    }
    Window root = 0, child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    theHeldButtons.clear();
    if (XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &wx, &wy, &mask)) {
        for (int button = 1; button <= 5; ++button) {
            if (mask & (Button1Mask << (button - 1)))
                theHeldButtons.insert(button);
        }
    }
}

// The XTest devices: their events may be this process's own.
void RawInputListener::Worker::readDevices()
{
    theXTestDevices.clear();
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(theX->display(), XIAllDevices, &count);
    for (int i = 0; devices && i < count; ++i) {
        const XIDeviceInfo& device = devices[i];
        const bool slave = device.use == XISlavePointer || device.use == XISlaveKeyboard;
        if (slave && device.name && std::strstr(device.name, "XTEST"))
            theXTestDevices.insert(device.deviceid);
    }
    if (devices)
        XIFreeDeviceInfo(devices);
}

quint64 RawInputListener::Worker::heldFlags() const
{
    unsigned mask = 0;
    for (int code = 0; code < 256; ++code) {
        if (theHeldKeys.test(size_t(code)))
            mask |= theMasks.maskOfKey(quint8(code));
    }
    return theMasks.flagsOf(mask);
}

QuartzEvent RawInputListener::Worker::eventOf(const XIRawEvent& raw, bool* own)
{
    const bool fromXTest = theXTestDevices.contains(raw.sourceid);
    QuartzEvent event;
    *own = false;
    switch (raw.evtype) {
    case XI_RawMotion: {
        int type = E::MouseMoved;
        if (theHeldButtons.contains(1))
            type = E::LeftMouseDragged;
        else if (theHeldButtons.contains(3))
            type = E::RightMouseDragged;
        else if (!theHeldButtons.isEmpty())
            type = E::OtherMouseDragged;
        event.type = type;
        // XTest's device is absolute: its values are the root position that was sent.
        if (fromXTest && XIMaskIsSet(raw.valuators.mask, 0) && XIMaskIsSet(raw.valuators.mask, 1)
            && raw.valuators.mask_len > 0)
            *own = PostedInput::claim(PostedInput::Motion, int(raw.valuators.values[0]), int(raw.valuators.values[1]));
        break;
    }
    case XI_RawButtonPress:
    case XI_RawButtonRelease: {
        const bool press = raw.evtype == XI_RawButtonPress;
        if (fromXTest)
            *own = PostedInput::claim(PostedInput::Button, raw.detail, press);
        if (raw.detail >= WheelUp && raw.detail <= WheelRight) {
            if (!press)
                return QuartzEvent(); // a click is one line
            event.type = E::ScrollWheel;
            const int sign = raw.detail == WheelUp || raw.detail == WheelLeft ? 1 : -1;
            event.setIntegerField(raw.detail <= WheelDown ? QuartzEvent::ScrollWheelEventDeltaAxis1
                                                          : QuartzEvent::ScrollWheelEventDeltaAxis2,
                                  sign);
            break;
        }
        const int button = quartzButtonOf(raw.detail);
        if (button < 0)
            return QuartzEvent();
        event.type = buttonType(button, press);
        event.setIntegerField(QuartzEvent::MouseEventButtonNumber, button);
        break;
    }
    case XI_RawKeyPress:
    case XI_RawKeyRelease: {
        const bool press = raw.evtype == XI_RawKeyPress;
        if (fromXTest)
            *own = PostedInput::claim(PostedInput::Key, raw.detail, press);
        // A modifier key, as on a Mac, only changes the flags.
        const bool modifier = raw.detail >= 0 && raw.detail < 256 && theMasks.maskOfKey(quint8(raw.detail)) != 0;
        event.type = modifier ? E::FlagsChanged : press ? E::KeyDown : E::KeyUp;
        const quint32 keysym = InputSources::instance().unshiftedKeysym(quint32(raw.detail));
        event.setIntegerField(QuartzEvent::KeyboardEventKeycode, keysym ? MacKeyTable::keyCode(keysym) : -1);
        break;
    }
    default:
        return QuartzEvent();
    }
    return event;
}

void RawInputListener::Worker::raw(const XIRawEvent& raw)
{
    bool own = false;
    QuartzEvent event = eventOf(raw, &own);
    // The state follows every event, also those no tap wants.
    switch (raw.evtype) {
    case XI_RawButtonPress: theHeldButtons.insert(raw.detail); break;
    case XI_RawButtonRelease: theHeldButtons.remove(raw.detail); break;
    case XI_RawKeyPress:
        if (raw.detail >= 0 && raw.detail < 256)
            theHeldKeys.set(size_t(raw.detail));
        break;
    case XI_RawKeyRelease:
        if (raw.detail >= 0 && raw.detail < 256)
            theHeldKeys.reset(size_t(raw.detail));
        break;
    default: break;
    }
    if (event.type == QuartzEvent::Null || !wanted(event.type))
        return;
    // A key's own press already counts among the held keys: a modifier's flags-changed view.
    event.flags = heldFlags();
    event.timestamp = uptimeNanoseconds();
    Display* display = theX->display();
    Window root = 0, child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    if (XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &wx, &wy, &mask))
        event.location = QPointF(x, y);
    if (own)
        event.setIntegerField(QuartzEvent::EventSourceUnixProcessID, getpid());
    dispatch(event);
}

void RawInputListener::Worker::handle(XEvent& event)
{
    if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(&event.xmapping);
        theMasks = ModifierMasks::read(theX->display());
        return;
    }
    XGenericEventCookie& cookie = event.xcookie;
    if (cookie.type != GenericEvent || cookie.extension != theOpcode || !XGetEventData(theX->display(), &cookie))
        return;
    if (cookie.evtype == XI_HierarchyChanged)
        readDevices();
    else
        raw(*static_cast<const XIRawEvent*>(cookie.data));
    XFreeEventData(theX->display(), &cookie);
}

void RawInputListener::Worker::run(int wake, std::atomic<bool>& alive, std::atomic<bool>& stopping)
{
    Display* display = theX->display();
    while (!stopping.load()) {
        while (theX->alive() && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            handle(event);
        }
        if (!theX->alive())
            break;
        pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wake, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            break;
        if (fds[1].revents & POLLIN) {
            eventfd_t ignored = 0;
            eventfd_read(wake, &ignored);
        }
        // A hang-up shows as a failed read in XPending, which marks the connection lost.
        if (fds[0].revents & (POLLHUP | POLLERR))
            XPending(display);
    }
    const bool lost = !theX->alive();
    // Closed on this thread: Xlib leaves a connection that broke while this thread read it to
    // this thread alone.
    theX.reset();
    alive.store(false);
    // Said once this listener counts as gone, so a tap that asks again on hearing it listens anew.
    if (lost)
        qCWarning(lcRawInput, "The X server went away: input is no longer watched until a tap asks again");
}

RawInputListener::RawInputListener(const QByteArray& display)
    : theDisplayName(display)
{
}

RawInputListener::~RawInputListener()
{
    stop();
}

bool RawInputListener::start(QString* reason)
{
    std::unique_ptr<XConnection> connection = XConnection::open(theDisplayName, reason);
    if (!connection)
        return false;
    int opcode = 0, event = 0, error = 0;
    int major = 2, minor = 2;
    // 2.2, since clients of 2.1 and later get raw events also while another client holds a grab.
    if (!XQueryExtension(connection->display(), "XInputExtension", &opcode, &event, &error)
        || XIQueryVersion(connection->display(), &major, &minor) != Success || major < 2 || (major == 2 && minor < 2)) {
        *reason = QStringLiteral("the X server %1 has no XInput 2.2").arg(QString::fromLocal8Bit(connection->name()));
        return false;
    }
    theWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (theWake < 0) {
        *reason = QStringLiteral("no event descriptor for the input thread");
        return false;
    }
    auto worker = std::make_unique<Worker>(std::move(connection), opcode);
    if (!worker->select()) {
        *reason = QStringLiteral("the X server refused to show its raw input");
        ::close(theWake);
        theWake = -1;
        return false;
    }
    theWorker = std::move(worker);
    theAlive.store(true);
    theStopping.store(false);
    theThread = std::thread([this] { theWorker->run(theWake, theAlive, theStopping); });
    return true;
}

void RawInputListener::add(Sink* sink)
{
    if (theWorker)
        theWorker->add(sink);
}

void RawInputListener::remove(Sink* sink)
{
    if (theWorker)
        theWorker->remove(sink);
}

void RawInputListener::stop()
{
    if (theThread.joinable()) {
        theStopping.store(true);
        eventfd_write(theWake, 1);
        theThread.join();
    }
    theWorker.reset();
    if (theWake >= 0)
        ::close(theWake);
    theWake = -1;
}
