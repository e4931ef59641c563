/*
 * Turns Qt's screen objects into plain DisplayInfo records, built afresh on every call, so a
 * caller holds a snapshot that does not follow later changes. displays() first asks available(),
 * then fills one record per screen and lets estimatedPhysicalSize() step in where a screen reports
 * no usable size. activeDisplays() is cut from that same list.
 */
#include "platform/displaylist.h"
#include "platform/platformservice.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
int rotationOf(const QScreen* screen)
{
    // The angle between the screen's native orientation and the one it is shown in.
    return screen->angleBetween(screen->nativeOrientation(), screen->orientation());
}

quint32 idOf(const QScreen* screen)
{
    // Qt gives screens no number; the output's name stays the same while it is connected.
    return qHash(screen->name());
}
}

bool DisplayList::available() const
{
    // The cast fails both when no application object exists yet and when it is a plain
    // QCoreApplication.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

QList<DisplayInfo> DisplayList::displays() const
{
    QList<DisplayInfo> list;
    if (!available())
        return list;
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (const QScreen* screen : screens) {
        DisplayInfo info;
        info.id = idOf(screen);
        info.name = screen->model().isEmpty() ? screen->name() : screen->model();
        info.geometry = screen->geometry();
        info.availableGeometry = screen->availableGeometry();
        info.rotation = rotationOf(screen);
        info.physicalSize = screen->physicalSize();
        // One bad dimension replaces both, so width and height come from the same source.
        if (info.physicalSize.width() <= 0 || info.physicalSize.height() <= 0)
            info.physicalSize = estimatedPhysicalSize(info.geometry.size());
        info.primary = screen == primary;
        list.append(info);
    }
    return list;
}

QSizeF DisplayList::estimatedPhysicalSize(const QSize& pixels, const QSizeF& pixelsPerMm)
{
    const double at96Dpi = 96 / 25.4;
    // The default QSizeF() is negative on both axes, so 96 dpi applies: 1920 pixels give 508 mm.
    const double x = pixelsPerMm.width() > 0 ? pixelsPerMm.width() : at96Dpi;
    const double y = pixelsPerMm.height() > 0 ? pixelsPerMm.height() : at96Dpi;
    return QSizeF(qMax(1, pixels.width()) / x, qMax(1, pixels.height()) / y);
}

QList<DisplayInfo> DisplayList::activeDisplays() const
{
    return displays().mid(0, kMaxActiveDisplays);
}

DisplayList& DisplayList::instance()
{
    return PlatformService<DisplayList>::get();
}

void DisplayList::setInstance(DisplayList* fake)
{
    PlatformService<DisplayList>::set(fake);
}
