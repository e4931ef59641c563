/*
 * Brings up the desktop in layers and answers questions about it by looking from outside. start()
 * runs in a fixed order: display and buses, accessibility, window manager, tray, recorder; the
 * first step that fails leaves its reason in theError and ends the start. The recorder reports
 * through a log file in theFolder, which lines() reads afresh at each call. The window queries
 * open and close an X connection of their own, so they share no X state and give 0 or false when
 * the display does not open.
 */
#include "suitedesktop.h"

#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include "xroot.h" // after Qt: Xlib's macros clash with Qt's headers

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {
// Applies to the tray and the recorder separately, so the two waits together can take twice this.
constexpr int kStartMs = 20000;
// Below the tray; not the whole screen, which openbox would take for a full-screen window and keep
// above the windows that ask to stay above the others.
const QRect kRecorder(0, 40, SuiteDesktop::kWidth, SuiteDesktop::kHeight - 40);
}

SuiteDesktop::SuiteDesktop() = default;

// The X clients stop in reverse order of their start, while the display is still there: theDesktop
// is declared first and so destroyed last. theOpenbox is null when start() failed before creating
// it.
SuiteDesktop::~SuiteDesktop()
{
    theRecorder.stop();
    theTray.stop();
    if (theOpenbox)
        theOpenbox->stop();
}

bool SuiteDesktop::start()
{
    if (!theDesktop.start()) {
        theError = theDesktop.error();
        return false;
    }
    // Accessibility on, as on a desktop whose user turned it on: the apps find the buttons they
    // act on, and ask nobody to turn it on.
    QDBusInterface status(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                          QStringLiteral("org.freedesktop.DBus.Properties"));
    // Properties.Set takes its value as a D-Bus variant; the QDBusVariant wrapper makes it one,
    // where a bare bool would be sent as a boolean and not match the signature.
    const QDBusMessage reply = status.call(QStringLiteral("Set"), QStringLiteral("org.a11y.Status"),
                                           QStringLiteral("IsEnabled"), QVariant::fromValue(QDBusVariant(true)));
    if (reply.type() == QDBusMessage::ErrorMessage) {
        theError = QStringLiteral("accessibility could not be turned on: ") + reply.errorMessage();
        return false;
    }
    // Created here and not in the constructor, since the display name is asked for once theDesktop
    // has started.
    theOpenbox = std::make_unique<OpenboxServer>(displayName());
    if (!theOpenbox->start()) {
        theError = theOpenbox->error();
        return false;
    }
    // The recorder is started after the tray has taken its selection, and not at all when the tray
    // fails.
    return startTray() && startRecorder();
}

bool SuiteDesktop::startTray()
{
    // At the top right, as wide as its icons: the recorder's area stays where the touches go.
    if (!theTray.start(QStringLiteral("trayer"),
                       {"--edge", "top", "--align", "right", "--widthtype", "request", "--SetDockType", "true",
                        "--SetPartialStrut", "false", "--expand", "true"})) {
        theError = theTray.error();
        return false;
    }
    const QDeadlineTimer deadline(kStartMs);
    // A started process is not yet a tray; owning the selection is what shows that icons can dock.
    // A trayer that exits ends the wait early instead of using up the deadline.
    while (!trayRunning()) {
        if (deadline.hasExpired() || !theTray.running()) {
            theError = QStringLiteral("the system tray (trayer) did not start");
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

bool SuiteDesktop::startRecorder()
{
    // The same path as in lines(), which is how the recorder's output gets back here.
    const QByteArray log = (theFolder.path() + QStringLiteral("/recorder.log")).toUtf8();
    if (!theRecorder.start(QStringLiteral("/usr/bin/python3"),
                           {QByteArray(VORN_E2E_DIR "/recorderwindow.py"), log, QByteArray::number(kRecorder.x()),
                            QByteArray::number(kRecorder.y()), QByteArray::number(kRecorder.width()),
                            QByteArray::number(kRecorder.height())})) {
        theError = theRecorder.error();
        return false;
    }
    const QDeadlineTimer deadline(kStartMs);
    // Compares whole lines, so a longer line that merely has "ready" in it does not end the wait.
    while (!lines().contains(QStringLiteral("ready"))) {
        if (deadline.hasExpired() || !theRecorder.running()) {
            theError = QStringLiteral("the recorder window did not show");
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

QStringList SuiteDesktop::lines() const
{
    QFile file(theFolder.path() + QStringLiteral("/recorder.log"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Reads from the start each time, so a mark() stays a valid index while the log grows. At most
    // 8 MiB are read; lines past that would not show. Skipping empty parts keeps the final newline
    // from counting as a line.
    return QString::fromUtf8(file.read(8 << 20)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool SuiteDesktop::trayRunning() const
{
    Display* display = XOpenDisplay(displayName().constData());
    if (!display)
        return false;
    const Atom selection = XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False);
    const bool owned = XGetSelectionOwner(display, selection) != None;
    XCloseDisplay(display);
    return owned;
}

namespace {
long pidOf(Display* display, Window window)
{
    return windowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL);
}

// The windows of pid below window that lie inside a window of the tray's process (trayPid).
int iconsBelow(Display* display, Window window, long pid, long trayPid, bool insideTray, int depth)
{
    // The window is counted with the flag inherited from its parent, and the flag is updated
    // afterwards for the children. In root, frame, panel (trayPid), icon (pid), the panel sets the
    // flag and the icon counts 1; the same program's main window elsewhere counts 0.
    const long owner = pidOf(display, window);
    int found = insideTray && owner == pid ? 1 : 0;
    insideTray = insideTray || owner == trayPid;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (depth > 0 && XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i)
            found += iconsBelow(display, children[i], pid, trayPid, insideTray, depth - 1);
    }
    if (children)
        XFree(children);
    return found;
}

// The viewable windows of pid of that size below window (its frame's children included).
int mappedBelow(Display* display, Window window, long pid, const QSize& size, int depth)
{
    // IsViewable needs the ancestors mapped as well, so a window inside an unmapped frame does not
    // count. The size must match exactly and leaves out the border.
    XWindowAttributes attributes{};
    int found = 0;
    if (pidOf(display, window) == pid && XGetWindowAttributes(display, window, &attributes)
        && attributes.map_state == IsViewable && QSize(attributes.width, attributes.height) == size)
        found = 1;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // Children are searched even below a match, so a nested window with the same pid and size
    // counts again.
    if (depth > 0 && XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i)
            found += mappedBelow(display, children[i], pid, size, depth - 1);
    }
    if (children)
        XFree(children);
    return found;
}
}

int SuiteDesktop::trayIconsOf(qint64 pid) const
{
    Display* display = XOpenDisplay(displayName().constData());
    if (!display)
        return 0;
    // The tray's panel sits in the window manager's frame; the icons are embedded below it.
    const Window tray = XGetSelectionOwner(display, XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False));
    const long trayPid = tray != None ? pidOf(display, tray) : -1;
    // The selection's owner serves to learn the tray's pid; the search starts at the root and
    // reaches ten levels below it. Without an owner or a pid there is no tray to look in, and the
    // answer is 0.
    const int found = trayPid > 0 ? iconsBelow(display, DefaultRootWindow(display), long(pid), trayPid, false, 10) : 0;
    XCloseDisplay(display);
    return found;
}

unsigned long SuiteDesktop::recorderWindow() const
{
    Display* display = XOpenDisplay(displayName().constData());
    if (!display)
        return 0;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window found = 0;
    if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_CLIENT_LIST", False), 0,
                           4096, False, XA_WINDOW, &type, &format, &count, &after, &data)
            == Success
        && data && type == XA_WINDOW && format == 32) {
        // Format 32 data arrives as an array of longs, which is the width of Window, so it can be
        // read in place.
        const auto* windows = reinterpret_cast<const Window*>(data);
        // Stops at the first client with the recorder's pid.
        for (unsigned long i = 0; i < count && !found; ++i) {
            if (pidOf(display, windows[i]) == long(theRecorder.pid()))
                found = windows[i];
        }
    }
    if (data)
        XFree(data);
    XCloseDisplay(display);
    return found;
}

int SuiteDesktop::mappedWindowsOf(qint64 pid, const QSize& size) const
{
    Display* display = XOpenDisplay(displayName().constData());
    if (!display)
        return 0;
    const int found = mappedBelow(display, DefaultRootWindow(display), long(pid), size, 10);
    XCloseDisplay(display);
    return found;
}
