#include "utils/utilseventlines.h"

#include "vornapi.h"

#include <cctype>
#include <cstring>

namespace {
const quint32 kNoPressure = 0xFFFFFFFF;
// No writer in the suite makes it; a peer's record may still carry it.
const quint64 kEventTypeEval = 0x2;

struct TypeName
{
    quint64 type;
    const char* text;
};

const TypeName kTypeNames[] = {
    {kEventTypeEval, " _EventTypeEval "},
    {_EventTypeRaw, " _EventTypeRaw "},
    {_EventTypeConfiguration, " _EventTypeConfiguration "},
    {_EventTypeZ, " _EventTypeZ "},
    {_EventTypeRelative, " _EventTypeRelative "},
    {_EventTypeUnload, " _EventTypeUnload "},
    {_EventTypeInteractiveTouch, " _EventTypeInteractiveTouch "},
    {_EventTypeGesture, " _EventTypeGesture "},
    {_EventTypeMouseEvent, " _EventTypeMouseEvent "},
    {_EventTypeSecBlock, " _EventTypeSecBlock "},
    {_EventTypeDigitiserEvent, " _EventTypeDigitiserEvent "},
    {_EventTypeRawMouse, " _EventTypeRawMouse "},
    {_EventTypeLogicalEvent, " _EventTypeLogicalEvent "},
};

// "0" for zero, else "0x" and the hexadecimal digits.
QByteArray Hex(quint64 value)
{
    return value == 0 ? QByteArray("0") : "0x" + QByteArray::number(value, 16);
}

QByteArray Hex32(int32_t value)
{
    return Hex(quint32(value));
}

QByteArray PositionList(const _PointerEvent& record)
{
    const auto& xy = record._pe._xyEvent;
    QByteArray text;
    const std::pair<const char*, int32_t> fields[] = {{"ix:", xy.ix}, {"iy:", xy.iy}, {"sx:", xy.sx}, {"sy:", xy.sy},
                                                      {"rx:", xy.rx}, {"ry:", xy.ry}, {"cx:", xy.cx}, {"cy:", xy.cy}};
    for (const auto& [label, value] : fields)
        text += label + Hex32(value) + ' ';
    return text;
}

// "<no-toolbar>" unless the record's device names the toolbar ("toolbar.<id>.name").
QByteArray ToolbarName(const _PointerEvent& record)
{
    const int id = record._pe._toolbarEvent.id;
    if (id < 0)
        return "<no-toolbar>";
    char name[256] = {};
    const QByteArray setting = "toolbar." + QByteArray::number(id) + ".name";
    if (!HXApiGetSetting(record.hDevice, setting.constData(), name, sizeof name))
        return "<no-toolbar>";
    return QByteArray(name, int(qstrnlen(name, sizeof name)));
}

QByteArray ToolbarFields(const _PointerEvent& record)
{
    const auto& toolbar = record._pe._toolbarEvent;
    return "  id: " + QByteArray::number(toolbar.id) + " " + "  name: " + ToolbarName(record) + " " + "  stylus: "
           + QByteArray::number(record.stylus) + " " + "  row: " + QByteArray::number(toolbar.row) + " " + "  col: "
           + QByteArray::number(toolbar.col) + " " + "  touching: " + (toolbar.touching ? "Y" : "N") + " ";
}
}

QByteArray TouchesLine(const _PointerEvent& record)
{
    const auto& digitiser = record._pe._digitiserEvent;
    QByteArray line = "x: " + QByteArray::number(digitiser.x) + " y: " + QByteArray::number(digitiser.y);
    // Only a device with a pressure field reports one (zValid).
    if (digitiser.zValid && digitiser.z != kNoPressure)
        line += " z: " + QByteArray::number(digitiser.z);
    line += " st: " + QByteArray::number(record.stylus);
    line += (digitiser.contactStatus & _DigitiserTip) ? " touching" : " not touching";
    if (digitiser.digitiserType == _DigitiserTypePen)
        line += (digitiser.contactStatus & _DigitiserInRange) ? " in range" : " out of range";
    return line;
}

QByteArray EventsLine(const _PointerEvent& record)
{
    QByteArray line = "ev:";
    switch (record.type) {
    case _EventTypeXY:
        return line + " _EventTypeXY " + PositionList(record);
    case _EventTypeXYNoMask:
        return line + " _EventTypeXYNoMask " + PositionList(record);
    case _EventTypeToolbar:
        return line + "TOOLBAR" + ToolbarFields(record);
    case _EventTypePhysicalEvent:
        return line + " _EventTypePhysicalEvent " + "to:" + Hex(record._pe._physicalEvent.to) + " " + "ti:"
               + Hex(record._pe._physicalEvent.ti) + " ";
    default:
        break;
    }
    for (const TypeName& name : kTypeNames) {
        if (record.type == name.type)
            return line + name.text;
    }
    return line + Hex(record.type);
}

QByteArray ToolbarEventsLine(const _PointerEvent& record)
{
    QByteArray line = "device: " + QByteArray::number(record.hDevice);
    if (record.type == _EventTypeToolbar)
        line += " " + ToolbarFields(record);
    return line;
}

std::optional<quint64> EventMask(const QByteArray& word)
{
    if (word.isEmpty() || !std::isxdigit(uchar(word.at(0))))
        return std::nullopt;
    QByteArray digits = word;
    if (digits.startsWith("0x") || digits.startsWith("0X"))
        digits.remove(0, 2);
    quint64 value = 0;
    for (const char c : digits) {
        if (!std::isxdigit(uchar(c)))
            break;
        value = (value << 4 | quint64(QByteArray(1, c).toInt(nullptr, 16))) & 0xFFFFFFFF;
    }
    return value;
}
