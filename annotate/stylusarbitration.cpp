#include "annotate/stylusarbitration.h"

#include "annotate/applicationmanager.h"
#include "annotate/driverlink.h"
#include "annotate/mouseposter.h"
#include "annotate/qtpaintwidget.h"
#include "annotate/qtpressvisualizationwindow.h"
#include "annotate/windowhelpers.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace vornannotate {

namespace {

constexpr double kPendingDistance = 5.0;

QList<QRect>& interactiveWindowRects()
{
    static QList<QRect> rects;
    return rects;
}

QMap<unsigned char, QPointer<QtPaintWidget>>& devicePaintWidgets()
{
    static QMap<unsigned char, QPointer<QtPaintWidget>> widgets;
    return widgets;
}

void startPressTimer(const QPointF& screen)
{
    QMetaObject::invokeMethod(&pressTimer(), "start", Qt::QueuedConnection);
    QtPressVisualizationWindow::startPressVisualization(int(screen.x()), int(screen.y()), pressTimer().interval());
}

void cancelPressTimer()
{
    QMetaObject::invokeMethod(&pressTimer(), "stop", Qt::QueuedConnection);
    QtPressVisualizationWindow::cancelPressVisualization();
}

void handleStartOfNewStroke()
{
    executeInMainThread([] { ApplicationManager::get()->closeAllSubpalettes(); });
    if (vornNumberOfRenderingTouches() == 1)
        emit ApplicationManager::get()->newDrawingOperationStarted();
}

void renderStylus(unsigned char device, bool touching, bool changed, const QPointF& normalised, int id,
                  double pressure, bool inverted)
{
    QtPaintWidget* widget = paintWidgetForDeviceLocked(device);
    if (!widget) {
        if (touching && changed)
            qWarning() << "Warning: trying to draw for VORN device that does not have a painting window";
        return;
    }
    if (changed && touching)
        widget->addTouch(device, id, normalised, pressure, inverted);
    else if (changed)
        widget->removeTouch(device, id);
    else if (touching)
        widget->updateTouch(device, id, normalised, pressure);
}

void renderPendingMovement(unsigned char device, int id, bool inverted)
{
    QList<HXStylusPosition>& pending = pendingMovement();
    if (pending.isEmpty()) {
        qWarning() << "Error: no pending mouse movement!";
        return;
    }
    const HXStylusPosition first = pending.takeFirst();
    renderStylus(device, true, true, first.normalised, id, first.pressure, inverted);
    while (!pending.isEmpty()) {
        const HXStylusPosition next = pending.takeFirst();
        if (QtPaintWidget* widget = paintWidgetForDeviceLocked(device))
            widget->updateTouch(device, id, next.normalised, next.pressure);
    }
}

void handlePendingStylus(unsigned char device, int id, const QPoint& point, const QPointF& normalised,
                         double pressure, bool inverted)
{
    QList<HXStylusPosition>& pending = pendingMovement();
    if (pending.isEmpty() || pending.last().point != point)
        pending.append({point, normalised, pressure});
    const QPoint delta = pending.last().point - pending.first().point;
    const double distance = std::sqrt(double(delta.x()) * delta.x() + double(delta.y()) * delta.y());
    if (distance > kPendingDistance) {
        stylusDataByDevice()[device].modes[id] = HXStylusModeRendering;
        handleStartOfNewStroke();
        renderPendingMovement(device, id, inverted);
        cancelPressTimer();
    }
}

void handleTap(unsigned char device)
{
    QList<HXStylusPosition>& pending = pendingMovement();
    if (pending.isEmpty()) {
        qWarning() << "Error: no pending mouse movement!";
        return;
    }
    const QPoint p = pending.first().point;
    executeInMainThread([device, p] {
        ApplicationManager* shell = ApplicationManager::get();
        if (shell->anyOpenSubpalettes()) {
            shell->closeAllSubpalettes();
            return;
        }
        postMouseEvent(device, MouseMove, p.x(), p.y());
        postMouseEvent(device, MouseDown, p.x(), p.y());
        postMouseEvent(device, MouseUp, p.x(), p.y());
    });
    pending.clear();
}

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

QRecursiveMutex& stylusProcessingMutex()
{
    static QRecursiveMutex mutex;
    return mutex;
}

QMap<unsigned char, HXDeviceStylusData>& stylusDataByDevice()
{
    static QMap<unsigned char, HXDeviceStylusData> data;
    return data;
}

QList<HXStylusPosition>& pendingMovement()
{
    static QList<HXStylusPosition> pending;
    return pending;
}

QTimer& pressTimer()
{
    static QTimer* timer = [] {
        auto* made = new QTimer(QCoreApplication::instance());
        made->setSingleShot(true);
        made->setInterval(800);
        return made;
    }();
    return *timer;
}

void setInteractiveWindowRects(const QList<QRect>& rects)
{
    QMutexLocker lock(&stylusProcessingMutex());
    interactiveWindowRects() = rects;
}

void setDevicePaintWidgets(const QMap<unsigned char, QtPaintWidget*>& widgets)
{
    QMutexLocker lock(&stylusProcessingMutex());
    devicePaintWidgets().clear();
    for (auto it = widgets.constBegin(); it != widgets.constEnd(); ++it)
        devicePaintWidgets().insert(it.key(), it.value());
}

QtPaintWidget* paintWidgetForDeviceLocked(unsigned char device)
{
    QMutexLocker lock(&stylusProcessingMutex());
    return devicePaintWidgets().value(device).data();
}

void vornCallback(unsigned long, _PointerEvent* record)
{
    if (record->type == _EventTypeUnload) {
        // Quitting belongs to the main thread, whose loop is the one that ends.
        executeInMainThread([] { QCoreApplication::quit(); });
    } else if (record->type == _EventTypeDigitiserEvent) {
        processDigitiserEvent(record);
    }
}

double penPressure(const _PointerEvent* record, const HXDeviceStylusData& device)
{
    const auto& pen = record->_pe._digitiserEvent;
    if (pen.zValid == 0 || !device.maxZKnown || device.maxZ <= 0)
        return -1;
    return qBound(0.0, double(quint32(pen.z)) / double(device.maxZ), 1.0);
}

void processDigitiserEvent(const _PointerEvent* record)
{
    if (record->calibrating != 0)
        return;
    QMutexLocker lock(&stylusProcessingMutex());
    HXDeviceStylusData& data = stylusDataByDevice()[record->hDevice];
    const int id = data.contactNumbers.numberFor(HXStylusIdentifiers::of(*record));
    const auto& digitiser = record->_pe._digitiserEvent;
    const QPointF normalised(digitiser.x / 65535.0, digitiser.y / 65535.0);
    const QPointF screen(digitiser.sx, digitiser.sy);
    const bool touching = digitiser.contactStatus & _DigitiserTip;
    if (digitiser.digitiserType == _DigitiserTypePen) {
        const bool inverted = digitiser.contactStatus & _DigitiserInvert;
        processStylus(record->hDevice, touching, normalised, screen, id, penPressure(record, data), inverted);
    } else if (digitiser.digitiserType == _DigitiserTypeTouch) {
        processStylus(record->hDevice, touching, normalised, screen, id, -1.0, false);
    }
}

void processStylus(unsigned char device, bool touching, const QPointF& normalised, const QPointF& screen, int id,
                   double pressure, bool inverted)
{
    QMutexLocker lock(&stylusProcessingMutex());
    HXDeviceStylusData& data = stylusDataByDevice()[device];
    const bool wasDown = data.touching.contains(id);
    if (!wasDown && !touching)
        return;
    const bool changed = wasDown != touching;
    if (touching && changed) {
        const HXStylusMode mode = determineStylusMode(screen);
        data.modes[id] = mode;
        data.touching.insert(id);
        if (mode == HXStylusModePending)
            startPressTimer(screen);
        if (mode == HXStylusModeRendering || mode == HXStylusModeIgnored)
            handleStartOfNewStroke();
    }
    const int mode = data.modes.value(id);
    switch (mode) {
    case HXStylusModeRendering:
        renderStylus(device, touching, changed, normalised, id, pressure, inverted);
        break;
    case HXStylusModeInteractive: {
        const QPoint p(int(screen.x()), int(screen.y()));
        if (changed && touching)
            postMouseEvent(device, MouseDown, p.x(), p.y());
        else if (changed)
            postMouseEvent(device, MouseUp, p.x(), p.y());
        else if (touching)
            postMouseEvent(device, MouseDrag, p.x(), p.y());
        break;
    }
    case HXStylusModePending:
        handlePendingStylus(device, id, QPoint(int(std::round(screen.x())), int(std::round(screen.y()))), normalised,
                            pressure, inverted);
        break;
    case HXStylusModePassive:
    case HXStylusModeIgnored:
        break;
    default:
        qDebug() << "Error: stylus with incorrect mode:" << mode << "data:" << flag(touching) << flag(changed) << id;
        break;
    }
    if (!touching && changed) {
        if (data.modes.value(id) == HXStylusModePending) {
            cancelPressTimer();
            handleTap(device);
        }
        data.touching.remove(id);
        data.modes.remove(id);
    }
}

HXStylusMode determineStylusMode(const QPointF& screen)
{
    const QPoint point = screen.toPoint();
    bool overOwnWindow = false;
    for (const QRect& rect : interactiveWindowRects())
        overOwnWindow = overOwnWindow || rect.contains(point);
    if (!overOwnWindow) {
        if (!vornAnnotateActive())
            return HXStylusModeIgnored;
        if (!vornMouseEnabled() || vornNumberOfTouches() != 0)
            return HXStylusModeRendering;
        return HXStylusModePending;
    }
    if (vornAnyInteractiveTouches())
        return HXStylusModeIgnored;
    return vornAnnotateActive() ? HXStylusModeInteractive : HXStylusModePassive;
}

void pressTimerCallback()
{
    QMutexLocker lock(&stylusProcessingMutex());
    const HXStylusContact pending = currentTouchWithStylusMode(HXStylusModePending);
    if (pending.device == 0 && pending.id == 0)
        return;
    const HXStylusContact interactive = currentTouchWithStylusMode(HXStylusModeInteractive);
    if (interactive.device != 0 || interactive.id != 0) {
        qWarning() << "Cannot perform click and drag via a press gesture when there is already an interactive touch";
        return;
    }
    QList<HXStylusPosition>& buffered = pendingMovement();
    if (buffered.isEmpty()) {
        qWarning() << "Error: no pending mouse movement!";
        return;
    }
    executeInMainThread([] { ApplicationManager::get()->closeAllSubpalettes(); });
    const QPoint p = buffered.first().point;
    postMouseEvent(pending.device, MouseMove, p.x(), p.y());
    postMouseEvent(pending.device, MouseDown, p.x(), p.y());
    buffered.clear();
    stylusDataByDevice()[pending.device].modes[pending.id] = HXStylusModeInteractive;
}

int vornNumberOfTouches()
{
    QMutexLocker lock(&stylusProcessingMutex());
    int count = 0;
    for (const HXDeviceStylusData& data : stylusDataByDevice())
        count += data.modes.size();
    return count;
}

int vornNumberOfRenderingTouches()
{
    QMutexLocker lock(&stylusProcessingMutex());
    int count = 0;
    for (const HXDeviceStylusData& data : stylusDataByDevice()) {
        for (int id : data.touching)
            count += data.modes.value(id, HXStylusMode(0)) == HXStylusModeRendering ? 1 : 0;
    }
    return count;
}

HXStylusContact currentTouchWithStylusMode(HXStylusMode mode)
{
    QMutexLocker lock(&stylusProcessingMutex());
    const auto& all = stylusDataByDevice();
    for (auto device = all.constBegin(); device != all.constEnd(); ++device) {
        for (auto contact = device->modes.constBegin(); contact != device->modes.constEnd(); ++contact) {
            if (contact.value() == mode)
                return {device.key(), contact.key()};
        }
    }
    return {};
}

bool vornAnyInteractiveTouches()
{
    const HXStylusContact found = currentTouchWithStylusMode(HXStylusModeInteractive);
    return found.device != 0 || found.id != 0;
}

bool vornGetTouchesEnabled()
{
    return vornAnnotateActive();
}

bool vornGetMouseEnabled()
{
    return vornMouseEnabled();
}

void resetStylusState()
{
    QMutexLocker lock(&stylusProcessingMutex());
    stylusDataByDevice().clear();
    pendingMovement().clear();
}

} // namespace vornannotate
