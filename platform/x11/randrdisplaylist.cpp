#include "platform/x11/randrdisplaylist.h"

#include "platform/x11/edidmodel.h"
#include "platform/x11/xconnection.h"

#include <QGuiApplication>
#include <QLoggingCategory>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>

namespace {
Q_LOGGING_CATEGORY(lcRandr, "vorn.platform.randr", QtWarningMsg)

// EDID blocks are 128 bytes each; a base block and a few extensions are all a name needs.
const long kEdidLongs = 256 / 4;

// The X screen's own density (the root window's millimetres), 0 on an axis it gives none of.
QSizeF pixelsPerMillimetre(Display* display)
{
    const int screen = DefaultScreen(display);
    const int widthMm = DisplayWidthMM(display, screen);
    const int heightMm = DisplayHeightMM(display, screen);
    return QSizeF(widthMm > 0 ? double(DisplayWidth(display, screen)) / widthMm : 0,
                  heightMm > 0 ? double(DisplayHeight(display, screen)) / heightMm : 0);
}

QByteArray edidOf(Display* display, RROutput output)
{
    const Atom edid = XInternAtom(display, RR_PROPERTY_RANDR_EDID, True);
    if (edid == None)
        return QByteArray();
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    QByteArray bytes;
    if (XRRGetOutputProperty(display, output, edid, 0, kEdidLongs, False, False, AnyPropertyType, &type, &format,
                             &count, &after, &data)
            == Success
        && type == XA_INTEGER && format == 8 && data)
        bytes = QByteArray(reinterpret_cast<const char*>(data), int(count));
    if (data)
        XFree(data);
    return bytes;
}
}

RandrDisplayList::RandrDisplayList(const QByteArray& display)
    : theDisplayName(display)
{
}

RandrDisplayList::~RandrDisplayList() = default;

bool RandrDisplayList::available() const
{
    QMutexLocker lock(&theMutex);
    return connection() || DisplayList::available();
}

QList<DisplayInfo> RandrDisplayList::displays() const
{
    const QList<DisplayInfo> screens = DisplayList::displays();
    QMutexLocker lock(&theMutex);
    if (!connection())
        return screens;
    if (changed() || theStale) {
        theOutputs = readOutputs();
        theStale = false;
    }
    // A server whose RandR lists no lit output (some virtual ones) still has Qt's screen.
    return theOutputs.isEmpty() ? screens : displaysOf(theOutputs, screens);
}

QList<DisplayInfo> RandrDisplayList::displaysOf(const QList<RandrOutput>& outputs, const QList<DisplayInfo>& screens)
{
    QList<RandrOutput> ordered = outputs;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const RandrOutput& a, const RandrOutput& b) { return a.primary && !b.primary; });
    QList<DisplayInfo> list;
    for (const RandrOutput& output : ordered) {
        DisplayInfo info;
        info.id = qHash(output.name);
        const QString model = edidMonitorName(output.edid);
        info.name = model.isEmpty() ? output.name : model;
        info.geometry = output.geometry;
        info.availableGeometry = output.geometry;
        for (const DisplayInfo& screen : screens) {
            if (screen.id == info.id && output.geometry.contains(screen.availableGeometry))
                info.availableGeometry = screen.availableGeometry;
        }
        info.rotation = clockwiseDegrees(output.rotation);
        info.physicalSize = output.millimetres.isEmpty() ? estimatedPhysicalSize(output.geometry.size())
                                                         : output.millimetres;
        info.primary = output.primary;
        list.append(info);
    }
    return list;
}

int RandrDisplayList::clockwiseDegrees(int rotation)
{
    switch (rotation & (RR_Rotate_0 | RR_Rotate_90 | RR_Rotate_180 | RR_Rotate_270)) {
    case RR_Rotate_90: return 270;
    case RR_Rotate_180: return 180;
    case RR_Rotate_270: return 90;
    default: return 0;
    }
}

XConnection* RandrDisplayList::connection() const
{
    if (theConnection && !theConnection->alive()) {
        theConnection.reset();
        theStale = true;
    }
    if (theConnection || theRandrMissing)
        return theConnection.get();
    // Qt's display unless one was named: an offscreen process has no desktop to read.
    if (theDisplayName.isEmpty() && QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    QString reason;
    std::unique_ptr<XConnection> x = XConnection::open(theDisplayName, &reason);
    if (!x)
        return nullptr;
    Display* display = x->display();
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XRRQueryExtension(display, &theEventBase, &errorBase) || !XRRQueryVersion(display, &major, &minor)
        || major < 1 || (major == 1 && minor < 2)) {
        // Logged once; Qt's screens answer from now on.
        theRandrMissing = true;
        qCInfo(lcRandr) << "no XRandR 1.2 on" << x->name() << ": displays from Qt's screens";
        return nullptr;
    }
    XRRSelectInput(display, DefaultRootWindow(display),
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask
                       | RROutputPropertyNotifyMask);
    x->sync();
    theConnection = std::move(x);
    theStale = true;
    return theConnection.get();
}

bool RandrDisplayList::changed() const
{
    // Only what has arrived: the reader never waits for the server.
    Display* display = theConnection->display();
    bool any = false;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        XRRUpdateConfiguration(&event);
        if (event.type == theEventBase + RRScreenChangeNotify || event.type == theEventBase + RRNotify)
            any = true;
    }
    return any;
}

QList<RandrOutput> RandrDisplayList::readOutputs() const
{
    Display* display = theConnection->display();
    const Window root = DefaultRootWindow(display);
    QList<RandrOutput> outputs;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (!resources)
        return outputs;
    const RROutput primary = XRRGetOutputPrimary(display, root);
    // Where an output tells no size, the screen's density stands in for it (Xvfb's is set by -dpi).
    const QSizeF screenDensity = pixelsPerMillimetre(display);
    for (int i = 0; i < resources->noutput; ++i) {
        XRROutputInfo* info = XRRGetOutputInfo(display, resources, resources->outputs[i]);
        if (!info)
            continue;
        XRRCrtcInfo* crtc = info->crtc ? XRRGetCrtcInfo(display, resources, info->crtc) : nullptr;
        if (crtc && info->connection != RR_Disconnected && crtc->width > 0 && crtc->height > 0) {
            RandrOutput output;
            output.name = QString::fromLocal8Bit(info->name, info->nameLen);
            output.edid = edidOf(display, resources->outputs[i]);
            output.geometry = QRect(crtc->x, crtc->y, int(crtc->width), int(crtc->height));
            output.rotation = crtc->rotation;
            // The output's size is of its panel unturned; the CRTC's area is turned already.
            const bool turned = crtc->rotation & (RR_Rotate_90 | RR_Rotate_270);
            if (info->mm_width > 0 && info->mm_height > 0)
                output.millimetres = turned ? QSizeF(info->mm_height, info->mm_width)
                                            : QSizeF(info->mm_width, info->mm_height);
            else
                output.millimetres = estimatedPhysicalSize(output.geometry.size(), screenDensity);
            output.primary = resources->outputs[i] == primary;
            outputs.append(output);
        }
        if (crtc)
            XRRFreeCrtcInfo(crtc);
        XRRFreeOutputInfo(info);
    }
    XRRFreeScreenResources(resources);
    if (!theConnection->sync())
        qCWarning(lcRandr) << "the X server went away while its displays were read";
    return outputs;
}
