// Digitiser records of the driver as contacts of the paint widget: touches, pens with their
// switches and pressure, and inverted pens as erasers. Runs on the library's event thread with
// the driver mutex held; the paint widget's calls only post.

#include "vorn-test/driverstate.h"
#include "vorn-test/logwindow.h"
#include "vorn-test/paintbrush.h"
#include "vorn-test/qtpaintwidget.h"

#include "vornapi.h"

#include <QCoreApplication>

namespace vorntest {

namespace {

QString translated(const char* text)
{
    return QCoreApplication::translate("DriverRendering", text);
}

// The pressure as a fraction of the device's maximum; none when the maximum is unknown or not
// positive (virtual devices report 0) or the record carries no pressure.
double penPressure(const _PointerEvent& record)
{
    int maxZ = 0;
    const bool known = HXApiGetMaxZ(record.hDevice, &maxZ) != 0;
    const auto& digitiser = record._pe._digitiserEvent;
    if (!known || maxZ <= 0 || digitiser.zValid == 0)
        return PaintBrush::kNoPressure;
    return double(digitiser.z) / double(maxZ);
}

// Logs a switch of the device's pen when it changed; true when it is set.
bool followSwitch(bool& stored, bool now, const _PointerEvent& record, int contact, const char* text)
{
    if (now != stored) {
        stored = now;
        displayInLogWindow(translated(text).arg(deviceLogLabel(record.hDevice)).arg(contact).arg(now ? 1 : 0), false,
                           Qt::black);
    }
    return now;
}

void renderPen(const _PointerEvent& record, HXDeviceStylusData& device, const TouchPosition& position, int contact)
{
    const double pressure = penPressure(record);
    const quint8 status = record._pe._digitiserEvent.contactStatus;
    const bool down = (status & _DigitiserTip) != 0;
    // The invert line comes first when both switches change.
    const bool inverted = followSwitch(device.invertSwitch, (status & _DigitiserInvert) != 0, record, contact,
                                       "%1 stylus %2 invert switch is now: %3");
    followSwitch(device.barrelSwitch, (status & _DigitiserBarrel) != 0, record, contact,
                 "%1 stylus %2 barrel switch is now: %3");
    const QString label = translated(inverted ? "VORN device %1 inverted pen" : "VORN device %1 pen").arg(record.hDevice);
    renderStylus(record.hDevice, down, position, contact, label, pressure, inverted);
}

} // namespace

int getUniqueStylusId(const _PointerEvent* record)
{
    return driverState().stylusDataByDevice[record->hDevice].contactNumbers.numberFor(HXStylusIdentifiers::of(*record));
}

void renderDigitiserEvent(const _PointerEvent& record)
{
    if (record.calibrating != 0)
        return;
    const int contact = getUniqueStylusId(&record);
    const auto& digitiser = record._pe._digitiserEvent;
    TouchPosition position;
    position.normalized = QPointF(digitiser.x / 65535.0, digitiser.y / 65535.0);
    position.screen = QVariant(QPointF(digitiser.sx, digitiser.sy));

    switch (digitiser.digitiserType) {
    case _DigitiserTypePen:
        renderPen(record, driverState().stylusDataByDevice[record.hDevice], position, contact);
        break;
    case _DigitiserTypeTouch:
        renderStylus(record.hDevice, (digitiser.contactStatus & _DigitiserTip) != 0, position, contact,
                     translated("VORN device %1 touch").arg(record.hDevice), PaintBrush::kNoPressure, false);
        break;
    default:
        break;
    }
}

void renderStylus(unsigned char device, bool down, const TouchPosition& position, int contact, const QString& label,
                  double pressure, bool eraser)
{
    DriverState& state = driverState();
    bool& drawn = state.stylusDataByDevice[device].renderedContacts[contact];
    if (!state.paintWidget)
        return;
    if (down && drawn) {
        // Label and eraser stay as the contact started: a pen turned over keeps its mode until lifted.
        state.paintWidget->updateTouch(device, contact, position, pressure);
    } else if (down) {
        state.paintWidget->addTouch(device, contact, position, label, LabelAbove, pressure, eraser);
        drawn = true;
    } else if (drawn) {
        state.paintWidget->removeTouch(device, contact);
        drawn = false;
    }
}

void removeAllRenderedStyluses()
{
    DriverState& state = driverState();
    QMutexLocker lock(&state.mutex);
    for (auto device = state.stylusDataByDevice.begin(); device != state.stylusDataByDevice.end(); ++device) {
        if (state.paintWidget) {
            for (auto contact = device->renderedContacts.cbegin(); contact != device->renderedContacts.cend(); ++contact)
                state.paintWidget->removeTouch(device.key(), contact.key());
        }
        device->renderedContacts.clear();
    }
}

} // namespace vorntest
