/*
 * Keeps the paint windows and palettes in step with the driver and the screens, and holds the
 * drawing settings they share. A connection, a configuration change or a screen change leads to
 * setupPaintWindows, which maps devices to monitors, adds, moves or deletes windows and hands the
 * resulting canvases to the input side. Palettes are created here and tracked in a set from which
 * the saved list of ids is built; closing the last one ends the program. An application-wide event
 * filter republishes the rectangles of the interactive windows when one of them changes.
 */
#include "annotate/applicationmanager.h"

#include "annotate/annotateprefs.h"
#include "annotate/devicequeries.h"
#include "annotate/driverlink.h"
#include "annotate/qtpaintwidget.h"
#include "annotate/qtpaintwindow.h"
#include "annotate/qtpalettewindow.h"
#include "annotate/stylusarbitration.h"
#include "appkit/kit/screenwatcher.h"

#include <QApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QScreen>

// The library's images (":/icons/"), registered once for whichever program links it.
static void initialiseAnnotateResources()
{
    // Q_INIT_RESOURCE declares a global function and so does not work inside a namespace, which is
    // why this wrapper stands outside vornannotate.
    Q_INIT_RESOURCE(annotate);
}

namespace vornannotate {

namespace {
const QString kCurrentColor = QStringLiteral("annotate_current_color");
const QString kCurrentLineWidth = QStringLiteral("annotate_current_line_width");
const QString kCurrentAlpha = QStringLiteral("annotate_current_alpha");
} // namespace

ApplicationManager* ApplicationManager::get()
{
    // The static's initialiser runs once, on the first call, and registers the images before the
    // constructor runs. Nothing here deletes the object, so it stays valid during shutdown.
    static ApplicationManager* manager = [] {
        initialiseAnnotateResources();
        return new ApplicationManager();
    }();
    return manager;
}

ApplicationManager::ApplicationManager()
{
    // Single-shot timers fold a burst of reports from the canvases into one signal, and its value
    // is worked out when the timer fires, not when the first report came in.
    for (QTimer* timer : {&theCanUndoTimer, &theCanRedoTimer}) {
        timer->setSingleShot(true);
        timer->setInterval(1);
    }
    connect(&theCanUndoTimer, &QTimer::timeout, this, [this] { emit canUndoChanged(canUndo()); });
    connect(&theCanRedoTimer, &QTimer::timeout, this, [this] { emit canRedoChanged(canRedo()); });
    auto* screens = new ScreenWatcher(this);
    connect(screens, &ScreenWatcher::screensChanged, this, &ApplicationManager::setupPaintWindows);
    connect(screens, &ScreenWatcher::geometryChanged, this, &ApplicationManager::setupPaintWindows);
    // The first get() has to come after the QApplication is created; without one no filter is
    // installed, and the rectangles would be published only when a palette closes.
    if (qApp)
        qApp->installEventFilter(this);
}

void ApplicationManager::initializeApplication()
{
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    // UniqueConnection keeps a repeated call from attaching the quit hook twice, which would close
    // the driver link twice.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &ApplicationManager::aboutToQuit, Qt::UniqueConnection);
    vornInitialize();
}

void ApplicationManager::deinitializeApplication()
{
    // The palettes go without their closed handler's bookkeeping, and the saved list of ids is
    // left as it is, so quitting does not make the tool forget them.
    for (QtPaletteWindow* palette : thePaletteWindows)
        palette->deleteLater();
    thePaletteWindows.clear();
    vornDeinitialize();
}

void ApplicationManager::aboutToQuit()
{
    deinitializeApplication();
}

// The three WithoutUpdating setters change the value in memory and signal it but leave the stored
// setting alone; onVORNConnection uses them for values it has just read from there.
void ApplicationManager::setCurrentColorWithoutUpdating(const QColor& color)
{
    theCurrentColor = color;
    emit currentColorChanged(color);
}

void ApplicationManager::setCurrentLineWidthWithoutUpdating(double width)
{
    theCurrentLineWidth = width;
    emit currentLineWidthChanged(width);
}

void ApplicationManager::setCurrentAlphaWithoutUpdating(int alpha)
{
    theCurrentAlpha = alpha;
    emit currentAlphaChanged(alpha);
}

void ApplicationManager::setCurrentColor(QColor color)
{
    setCurrentColorWithoutUpdating(color);
    prefSetSetting(kCurrentColor, color, PrefTypeColor);
}

void ApplicationManager::setCurrentLineWidth(double width)
{
    setCurrentLineWidthWithoutUpdating(width);
    // The type must match the one onVORNConnection reads with: a width of 2.5 is stored as 163840,
    // and an integer read would return that number as the width.
    prefSetSetting(kCurrentLineWidth, width, PrefTypeDouble);
}

void ApplicationManager::setCurrentAlpha(int alpha)
{
    setCurrentAlphaWithoutUpdating(alpha);
    prefSetSetting(kCurrentAlpha, alpha, PrefTypeInt);
}

void ApplicationManager::onVORNConnection()
{
    // The stored settings are loaded before any window or palette is created below, so the current
    // values are already in place when those come up.
    setCurrentColorWithoutUpdating(prefGetSetting(kCurrentColor, PrefTypeColor).value<QColor>());
    setCurrentLineWidthWithoutUpdating(prefGetSetting(kCurrentLineWidth, PrefTypeDouble).toDouble());
    setCurrentAlphaWithoutUpdating(prefGetSetting(kCurrentAlpha, PrefTypeInt).toInt());
    setupPaintWindows();
    const QSet<unsigned> ids = prefGetOpenPaletteIds();
    if (!ids.isEmpty()) {
        restorePaletteWindows(ids);
        return;
    }
    // Without saved ids one palette is set up from scratch, with id 1 if none is open yet. Saving
    // its id at the end makes the next start take the restore path above.
    QtPaletteWindow* palette = createPaletteWindow(firstUnusedPaletteId());
    palette->move(getNewPalettePosition());
    palette->setAlpha(255);
    palette->setOrientation(Qt::Vertical);
    palette->setCollapsed(false);
    saveOpenPaletteWindowIds();
}

void ApplicationManager::onVORNConfigurationChange()
{
    setupPaintWindows();
}

void ApplicationManager::setupPaintWindows()
{
    const QList<unsigned char> devices = vornConnectedDevices();
    theDeviceMonitors.clear();
    for (unsigned char device : devices)
        theDeviceMonitors[device] = vornDeviceMonitor(device);
    // The set merges devices that share a monitor: with devices 1 and 2 both on monitor 2 it holds
    // just 2, and one window serves both.
    const QSet<int> used(theDeviceMonitors.cbegin(), theDeviceMonitors.cend());

    // The input side reads the device map on the driver's thread: windows go only with the lock.
    QMutexLocker lock(&stylusProcessingMutex());
    // keys() returns a separate list, so taking entries out of the map inside the loop does not
    // disturb the iteration.
    for (int monitor : thePaintWindows.keys()) {
        if (used.contains(monitor))
            continue;
        delete thePaintWindows.take(monitor);
        qDebug() << "Removing paint window for monitor:" << monitor;
    }
    for (int monitor : used) {
        const QRect rect = vornDisplayBounds(monitor);
        if (QtPaintWindow* window = thePaintWindows.value(monitor)) {
            window->updateGeometry(rect, monitor);
        } else {
            thePaintWindows.insert(monitor, new QtPaintWindow(rect, nullptr));
            qDebug() << "Adding paint window for monitor:" << monitor;
        }
    }
    QMap<unsigned char, QtPaintWidget*> widgets;
    for (auto it = theDeviceMonitors.cbegin(); it != theDeviceMonitors.cend(); ++it)
        widgets.insert(it.key(), paintWidgetForVORNDevice(it.key()));
    // Has to happen before the lock is released: until the new map is handed over, the input side
    // may still hold the canvas of a window deleted above.
    setDevicePaintWidgets(widgets);
}

QtPaintWidget* ApplicationManager::paintWidgetForVORNDevice(unsigned char device) const
{
    const auto monitor = theDeviceMonitors.constFind(device);
    if (monitor == theDeviceMonitors.constEnd())
        return nullptr;
    QtPaintWindow* window = thePaintWindows.value(monitor.value());
    return window ? window->paintWidget() : nullptr;
}

QList<QtPaintWidget*> ApplicationManager::allPaintWidgets() const
{
    QList<QtPaintWidget*> widgets;
    for (QtPaintWindow* window : thePaintWindows) {
        if (window->paintWidget())
            widgets << window->paintWidget();
    }
    return widgets;
}

bool ApplicationManager::canUndo() const
{
    for (QtPaintWidget* widget : allPaintWidgets()) {
        if (widget->canUndo())
            return true;
    }
    return false;
}

bool ApplicationManager::canRedo() const
{
    for (QtPaintWidget* widget : allPaintWidgets()) {
        if (widget->canRedo())
            return true;
    }
    return false;
}

void ApplicationManager::handleCanUndoChanged()
{
    // A running timer is not restarted, or steady reports would keep pushing the signal back.
    // Three canvases reporting within the 1 ms produce one canUndoChanged.
    if (!theCanUndoTimer.isActive())
        theCanUndoTimer.start();
}

void ApplicationManager::handleCanRedoChanged()
{
    if (!theCanRedoTimer.isActive())
        theCanRedoTimer.start();
}

void ApplicationManager::clearAll()
{
    for (QtPaintWidget* widget : allPaintWidgets())
        widget->clear();
}

void ApplicationManager::closeAllSubpalettes()
{
    for (QtPaletteWindow* palette : thePaletteWindows)
        palette->closeSubpalettes();
}

bool ApplicationManager::anyOpenSubpalettes() const
{
    for (QtPaletteWindow* palette : thePaletteWindows) {
        if (palette->hasOpenSubpalettes())
            return true;
    }
    return false;
}

QList<QPoint> ApplicationManager::allPalettePositions() const
{
    QList<QPoint> positions;
    for (QtPaletteWindow* palette : thePaletteWindows)
        positions << palette->pos();
    return positions;
}

QtPaletteWindow* ApplicationManager::createPaletteWindow(unsigned id)
{
    auto* palette = new QtPaletteWindow(id, nullptr);
    thePaletteWindows.insert(palette);
    // The handler runs inside a signal of the palette and still asks it how it was closed, so
    // deletion is left to the event loop. The palette leaves the set before the test for the last
    // one and before saving, so that it is neither counted nor saved.
    connect(palette, &QtPaletteWindow::closed, this, [this, palette] {
        palette->deleteLater();
        thePaletteWindows.remove(palette);
        publishInteractiveWindows();
        if (thePaletteWindows.isEmpty()) {
            // The last palette's id stays saved: it comes back at the next start.
            QCoreApplication::quit();
        } else if (palette->closedViaCloseButton()) {
            // A palette closed in another way than by its button keeps its id in the saved list.
            saveOpenPaletteWindowIds();
        }
    });
    // The delay lets the caller finish placing and configuring the palette before it appears. With
    // the palette as context object, Qt drops the call if the palette is destroyed first.
    QTimer::singleShot(10, palette, [palette] {
        palette->show();
        palette->raise();
        palette->update();
    });
    return palette;
}

void ApplicationManager::openNewPaletteWindow(QPoint pos, Qt::Orientation orientation, int alpha)
{
    QtPaletteWindow* palette = createPaletteWindow(firstUnusedPaletteId());
    palette->move(pos);
    palette->setAlpha(alpha);
    palette->setOrientation(orientation);
    palette->setCollapsed(false);
    saveOpenPaletteWindowIds();
}

unsigned ApplicationManager::firstUnusedPaletteId() const
{
    QSet<unsigned> used;
    for (QtPaletteWindow* palette : thePaletteWindows)
        used.insert(palette->id());
    // Ids start at 1 and gaps are filled: with 1, 2 and 4 open the result is 3. A reused id also
    // brings back the same per-palette setting keys, so values stored under it earlier may still
    // be there.
    unsigned id = 1;
    while (used.contains(id))
        ++id;
    return id;
}

void ApplicationManager::saveOpenPaletteWindowIds()
{
    QSet<unsigned> ids;
    for (QtPaletteWindow* palette : thePaletteWindows)
        ids.insert(palette->id());
    prefSetOpenPaletteIds(ids);
}

void ApplicationManager::restorePaletteWindows(const QSet<unsigned>& ids)
{
    for (unsigned id : ids)
        createPaletteWindow(id);
}

QPoint ApplicationManager::getNewPalettePosition() const
{
    const QList<unsigned char> devices = vornConnectedDevices();
    QRect bounds = devices.isEmpty() ? QRect() : vornDeviceDisplayBounds(devices.first());
    if (bounds.isNull() && QGuiApplication::primaryScreen())
        bounds = QGuiApplication::primaryScreen()->geometry();
    // For a display starting at (1920, 0) the palette goes to (2000, 100). With neither a device
    // nor a screen the null rectangle's corner is (0, 0), giving (80, 100).
    return bounds.topLeft() + QPoint(80, 100);
}

bool ApplicationManager::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Destroy:
        // The filter sees events of every object on the main thread, so it confirms a widget
        // before the cast and looks at the property last. A window has to carry the property by
        // the time of the event to be noticed.
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()
            && watched->property(kInteractiveWindowProperty).toBool())
            publishInteractiveWindows();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void ApplicationManager::publishInteractiveWindows()
{
    // The list is rebuilt in full each time, so hidden or destroyed windows drop out without being
    // tracked. frameGeometry includes the window frame, so a title bar belongs to the rectangle
    // too.
    QList<QRect> rects;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->property(kInteractiveWindowProperty).toBool())
            rects << window->frameGeometry();
    }
    setInteractiveWindowRects(rects);
}

} // namespace vornannotate
