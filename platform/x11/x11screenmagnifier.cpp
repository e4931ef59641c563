#include "platform/x11/x11screenmagnifier.h"

#include "platform/x11/gnomemagnifier.h"
#include "platform/x11/kwinzoom.h"
#include "platform/x11/zoomwindow.h"

#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QStandardPaths>

namespace {
Q_LOGGING_CATEGORY(lcMagnifier, "vorn.platform.magnifier")

// Below this the zoom is over: the steps of a gesture rarely land on 1.0 exactly.
constexpr double kOffBelow = 1.01;

bool hasDesktop(const QByteArray& desktops, const char* name)
{
    for (const QByteArray& entry : desktops.split(':')) {
        if (entry.trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
}

X11ScreenMagnifier::X11ScreenMagnifier()
{
    const QByteArray desktops = qgetenv("XDG_CURRENT_DESKTOP");
    const bool gsettings = !QStandardPaths::findExecutable(QStringLiteral("gsettings")).isEmpty();
    // The bus is asked only on KDE, where the zoom needs it.
    const bool kde = hasDesktop(desktops, "KDE");
    const bool bus = kde && QDBusConnection::sessionBus().isConnected();
    // The own window needs widgets on an X screen.
    const bool screen = qobject_cast<QApplication*>(QCoreApplication::instance())
        && QGuiApplication::platformName() == QLatin1String("xcb");
    theKind = kindFor(desktops, gsettings, bus, screen);
    switch (theKind) {
    case Gnome:
        theGnome = std::make_unique<GnomeMagnifier>([this](double factor) { takeDesktopFactor(factor); });
        break;
    case KWin:
        theKWin = std::make_unique<KWinZoom>(QDBusConnection::sessionBus());
        break;
    case OwnWindow: // made at the first zoom
    case NoMagnifier:
        break;
    }
    qCDebug(lcMagnifier) << "Screen magnifier:" << theKind;
}

X11ScreenMagnifier::~X11ScreenMagnifier()
{
    // The desktop's magnifier is left as the user's last zoom left it; the own window goes.
    theWindow.reset();
}

X11ScreenMagnifier::Kind X11ScreenMagnifier::kindFor(const QByteArray& desktops, bool hasGsettings, bool hasSessionBus,
                                                     bool hasScreen)
{
    if (hasDesktop(desktops, "GNOME") && hasGsettings)
        return Gnome;
    if (hasDesktop(desktops, "KDE") && hasSessionBus)
        return KWin;
    return hasScreen ? OwnWindow : NoMagnifier;
}

bool X11ScreenMagnifier::available()
{
    return theKind != NoMagnifier;
}

void X11ScreenMagnifier::zoomBy(double ratio, const QPoint&)
{
    if (theKind == NoMagnifier || !(ratio > 0))
        return;
    double factor = 1.0;
    {
        QMutexLocker lock(&theMutex);
        factor = qBound(1.0, theFactor * ratio, kMaximumFactor);
        if (factor < kOffBelow)
            factor = 1.0;
        theZoomAsked = true;
        if (factor == theFactor)
            return;
        theFactor = factor;
    }
    QMetaObject::invokeMethod(this, [this, factor] { apply(factor); }, Qt::QueuedConnection);
}

void X11ScreenMagnifier::takeDesktopFactor(double factor)
{
    QMutexLocker lock(&theMutex);
    // A zoom asked before the settings were read goes on from where it was asked.
    if (!theZoomAsked)
        theFactor = qBound(1.0, factor, kMaximumFactor);
}

void X11ScreenMagnifier::apply(double factor)
{
    if (theGnome)
        theGnome->setFactor(factor);
    else if (theKWin)
        theKWin->setFactor(factor);
    else if (theKind == OwnWindow) {
        if (!theWindow)
            theWindow = std::make_unique<ZoomWindow>();
        theWindow->setFactor(factor);
    }
}

void X11ScreenMagnifier::panBy(int dx, int dy)
{
    // Unzoomed there is nothing to pan, and the pointer stays where the user left it.
    if (theKind == NoMagnifier || (dx == 0 && dy == 0) || factor() <= 1.0)
        return;
    // The magnified area follows the pointer: where it goes, the area goes.
    QMetaObject::invokeMethod(this, [dx, dy] { QCursor::setPos(QCursor::pos() + QPoint(dx, dy)); },
                              Qt::QueuedConnection);
}

double X11ScreenMagnifier::factor()
{
    QMutexLocker lock(&theMutex);
    return theFactor;
}
