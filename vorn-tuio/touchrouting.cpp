#include "vorn-tuio/touchrouting.h"

#include "appkit/cursorhiding/cursorhiding.h"
#include "vorn-tuio/driverdevices.h"
#include "vorn-tuio/mouseemulation.h"
#include "vorn-tuio/tuioboxes.h"
#include "vorn-tuio/tuiocore.h"
#include "vorn-tuio/tuioprefs.h"

#include "vornapi.h"

#include <QDebug>
#include <QStringList>

#include <algorithm>
#include <tuple>

namespace vorntuio {

namespace {
auto rectOrder(const QRect& r)
{
    return std::make_tuple(r.left(), r.top(), r.right(), r.bottom());
}
}

TouchRouting::TouchRouting(TuioCore& core)
    : theCore(core)
    , theMutex(core.workerMutex())
{
}

TouchRouting::~TouchRouting() = default;

HXDeviceData& TouchRouting::deviceData(unsigned char handle)
{
    return theDevices[handle];
}

bool TouchRouting::sendsAtDriverRate() const
{
    QMutexLocker lock(&theMutex);
    return theDriverRate;
}

void TouchRouting::loadSettings()
{
    QMutexLocker lock(&theMutex);
    theOwnHosts = getPref(kTuioOwnHosts, PrefTypeBool, 0).toBool();
    theDivideX = getPref(kTuioDivideX, PrefTypeBool, 0).toBool();
    theDriverRate = getPref(kTuioVornRate, PrefTypeBool, 0).toBool();
    QString host;
    int port = 0;
    if (!theOwnHosts) {
        host = getPref(kTuioHost, PrefTypeString, 0).toString();
        port = getPref(kTuioPort, PrefTypeInt, 0).toInt();
    }
    // Every device, not one per device_name: a device named like another still sends.
    for (unsigned char handle : getDeviceList())
        readDeviceTarget(handle, deviceData(handle), theOwnHosts, host, port);
    computeDisplaySlices();
}

void TouchRouting::readDeviceTarget(unsigned char handle, HXDeviceData& device, bool ownHosts, const QString& host,
                                    int port)
{
    if (!ownHosts) {
        device.serverEnabled = true;
        device.host = host;
        device.port = port;
        return;
    }
    device.serverEnabled = getPref(kTuioServerEnabled, PrefTypeBool, handle).toBool();
    device.host = getPref(kTuioHost, PrefTypeString, handle).toString();
    device.port = getPref(kTuioPort, PrefTypeInt, handle).toInt();
}

void TouchRouting::computeDisplaySlices()
{
    QMutexLocker lock(&theMutex);
    if (!theDivideX)
        return;
    QMap<TUIOServerKey, QList<unsigned char>> groups;
    for (unsigned char handle : getConnectedDeviceList()) {
        int monitor = 1;
        if (!HXApiGetSettingAsInt(handle, "monitor_number", &monitor))
            monitor = 1;
        HXDeviceData& device = deviceData(handle);
        device.displayBounds = vornDisplayBounds(monitor);
        device.sliceIndex = 0;
        device.sliceCount = 1;
        if (device.serverEnabled)
            groups[TUIOServerKey{device.host, device.port}].append(handle);
    }
    for (const QList<unsigned char>& group : qAsConst(groups)) {
        QList<QRect> rects;
        for (unsigned char handle : group) {
            if (!rects.contains(theDevices[handle].displayBounds))
                rects.append(theDevices[handle].displayBounds);
        }
        std::sort(rects.begin(), rects.end(),
                  [](const QRect& a, const QRect& b) { return rectOrder(a) < rectOrder(b); });
        for (unsigned char handle : group) {
            HXDeviceData& device = theDevices[handle];
            device.sliceIndex = rects.indexOf(device.displayBounds);
            device.sliceCount = rects.size();
        }
    }
}

QRect TouchRouting::vornDisplayBounds(int monitor)
{
    if (monitor < 0)
        return QRect();
    char buffer[1024] = {};
    if (!HXApiGetSetting(0, "monitorsetupmetrics", buffer, int(sizeof buffer)))
        return QRect();
    buffer[sizeof buffer - 1] = '\0';
    const QStringList fields = QString::fromLatin1(buffer).split(QLatin1Char(':'));
    const int first = 4 * monitor;
    if (fields.size() < first + 4)
        return QRect();
    const int left = fields.at(first).toInt();
    const int top = fields.at(first + 1).toInt();
    const int bottom = fields.at(first + 2).toInt();
    const int right = fields.at(first + 3).toInt();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

bool TouchRouting::createServer(const QString& host, int port)
{
    QMutexLocker lock(&theMutex);
    const TUIOServerKey key{host, port};
    const auto found = theServers.find(key);
    if (found != theServers.end())
        return true;
    auto server = std::make_unique<TUIOServer>(host.toLatin1(), port);
    const bool valid = server->isValid();
    // An invalid server stays, so that the status reports it until the next restart.
    theServers.emplace(key, std::move(server));
    return valid;
}

TUIOServer* TouchRouting::serverForDevice(unsigned char handle)
{
    QMutexLocker lock(&theMutex);
    const HXDeviceData& device = deviceData(handle);
    if (!device.serverEnabled)
        return nullptr;
    const auto found = theServers.find(TUIOServerKey{device.host, device.port});
    return found == theServers.end() ? nullptr : found->second.get();
}

bool TouchRouting::startTUIOServers()
{
    QMutexLocker lock(&theMutex);
    QList<QPair<QString, int>> targets;
    if (getPref(kTuioOwnHosts, PrefTypeBool, 0).toBool()) {
        for (unsigned char handle : getDeviceList())
            targets.append({getPref(kTuioHost, PrefTypeString, handle).toString(),
                            getPref(kTuioPort, PrefTypeInt, handle).toInt()});
    } else {
        targets.append({getPref(kTuioHost, PrefTypeString, 0).toString(), getPref(kTuioPort, PrefTypeInt, 0).toInt()});
    }
    bool allValid = true;
    for (const auto& target : qAsConst(targets)) {
        if (createServer(target.first, target.second))
            continue;
        allValid = false;
        qDebug() << "Failed to initialize TUIO server!";
        showWarningBoxLater(QStringLiteral("VORN-TUIO-Server"),
                            QStringLiteral("VORN-TUIO-Server failed to start due to a critical error.\n") +
                                QStringLiteral("Reason: Could not start the TUIO server on ") + target.first +
                                QLatin1Char(':') + QString::number(target.second) + QLatin1Char('\n') +
                                QStringLiteral("Try configuring the TUIO server to use a different host and port in "
                                               "the Settings window."));
    }
    return allValid;
}

void TouchRouting::deleteTUIOServers()
{
    QMutexLocker lock(&theMutex);
    theServers.clear();
}

void TouchRouting::stopTUIOServers()
{
    QMutexLocker lock(&theMutex);
    deleteTUIOServers();
}

int TouchRouting::getUniqueStylusId(const _PointerEvent* record)
{
    QMutexLocker lock(&theMutex);
    return deviceData(record->hDevice).contacts.numberFor(HXStylusIdentifiers::of(*record));
}

void TouchRouting::translateTouch(const _PointerEvent& record)
{
    if (record.calibrating != 0)
        return;
    QMutexLocker lock(&theMutex);
    const unsigned char handle = record.hDevice;
    TUIOServer* server = serverForDevice(handle);
    HXDeviceData& device = deviceData(handle);
    const int id = getUniqueStylusId(&record);
    const bool tip = (record._pe._digitiserEvent.contactStatus & _DigitiserTip) != 0;

    float x = float(double(record._pe._digitiserEvent.x) / 65535.0);
    const float y = float(double(record._pe._digitiserEvent.y) / 65535.0);
    if (theDivideX)
        x = float(double(x + float(device.sliceIndex)) / double(device.sliceCount));
    device.lastPosition[id] = {x, y};

    const bool wasTouching = device.touching.value(id, false);
    const bool hideCursorOn = theCore.mouseEmulation().hidesCursor();
    if (tip == wasTouching) {
        if (tip && server) {
            server->updateCursor(handle, id, x, y);
            if (theDriverRate)
                server->commitFrame();
        }
        return;
    }
    if (tip) {
        if (hideCursorOn)
            hideCursor();
        if (server) {
            server->addCursor(handle, id, x, y);
            if (theDriverRate)
                server->commitFrame();
        }
    } else {
        if (server) {
            server->removeCursor(handle, id);
            if (theDriverRate)
                server->commitFrame();
        }
        bool othersTouching = false;
        for (auto it = device.touching.constBegin(); it != device.touching.constEnd(); ++it)
            othersTouching |= it.key() != id && it.value();
        if (hideCursorOn && !othersTouching)
            startShowingCursorOnMouseMovement();
    }
    device.touching[id] = tip;
}

void TouchRouting::releaseAllContacts()
{
    QMutexLocker lock(&theMutex);
    for (auto it = theDevices.begin(); it != theDevices.end(); ++it) {
        TUIOServer* server = serverForDevice(it.key());
        if (!server)
            continue;
        for (auto contact = it->touching.begin(); contact != it->touching.end(); ++contact) {
            if (!contact.value())
                continue;
            contact.value() = false;
            server->removeCursor(it.key(), contact.key());
        }
    }
}

void TouchRouting::commitAllServers()
{
    QMutexLocker lock(&theMutex);
    for (auto& entry : theServers)
        entry.second->commitFrame();
}

QString TouchRouting::statusText() const
{
    // The map changes only on the main thread, which is where the status is read.
    if (theServers.size() >= 2) {
        const bool allValid = std::all_of(theServers.begin(), theServers.end(),
                                          [](const auto& entry) { return entry.second->isValid(); });
        return allValid ? QStringLiteral("Multiple TUIO servers running")
                        : QStringLiteral("Some or all TUIO servers not running");
    }
    if (theServers.size() == 1 && theServers.begin()->second->isValid()) {
        const TUIOServerKey& key = theServers.begin()->first;
        return QStringLiteral("TUIO Server running on %1:%2").arg(key.host).arg(key.port);
    }
    return QStringLiteral("TUIO server not running");
}

} // namespace vorntuio
