#pragma once

// The pointer-event record: the one unit of event delivery between the daemon and its clients.
// 164 packed bytes, little-endian: an 88-byte header and the 76-byte union _pe, whose member
// follows from the one event-type bit in `type`. Writers zero-fill the whole record first, so
// every byte they do not set is 0; readers and writers always move all 164 bytes.

#include <stddef.h>
#include <stdint.h>

// Event-type bits; `type` holds exactly one, clients register with a mask of them.
enum {
    _EventTypeXY = 0x1,
    _EventTypeRaw = 0x8,
    _EventTypeToolbar = 0x10,
    _EventTypeConfiguration = 0x20,
    _EventTypeZ = 0x80,
    _EventTypeRelative = 0x100,
    _EventTypeUnload = 0x200,
    _EventTypeXYNoMask = 0x1000,
    _EventTypeInteractiveTouch = 0x4000,
    _EventTypeGesture = 0x8000,
    _EventTypeSound = 0x800000,
    _EventTypeMouseEvent = 0x1000000,
    _EventTypeSecBlock = 0x2000000,
    _EventTypeDigitiserEvent = 0x4000000,
    _EventTypeRawMouse = 0x8000000,
    _EventTypeLogicalEvent = 0x20000000,
    _EventTypePhysicalEvent = 0x40000000,
};

// Sub-kinds of a configuration record (_configEvent.subKind).
enum {
    _ConfigSettingsChanged = 1,
    _ConfigSignalProgram = 2,
    _ConfigDriverConnected = 3,
    _ConfigDriverDisconnected = 4,
    _ConfigUtilsUnload = 5,
    _ConfigDeviceStatus = 6,
    _ConfigAutoconfigure = 7,
    _ConfigClientsChanged = 8,
    _ConfigScreenMask = 9,
    _ConfigCalibrate = 10,
};

// Bits of a digitiser record's contactStatus; statusChanged and statusValid use the same ones.
enum {
    _DigitiserTip = 0x01,
    _DigitiserBarrel = 0x02, // also the right button
    _DigitiserInvert = 0x04, // pens only
    _DigitiserInRange = 0x08,
    _DigitiserEraser = 0x10, // pens only
};

// A digitiser record's digitiserType, as decoded.
enum {
    _DigitiserTypePen = 2,
    _DigitiserTypeTouch = 4,
};

// Inject flags of an injected contact (HXApiInjectTouchEx). The daemon sets _InjectInjected on
// every injected contact; the other bits count only together with it.
enum {
    _InjectInjected = 0x01,
    _InjectMousePort = 0x02,        // posted to the system even when the mouse-port interface is off
    _InjectToClients = 0x04,        // the digitiser record goes to API clients
    _InjectPositions = 0x08,        // position, logical and physical records are sent
    _InjectIdealCalibration = 0x10, // calibrated as if the device were perfectly aligned
    _InjectRawCoordinates = 0x20,   // the digitiser record carries the raw coordinates
};

// A gesture record's direction (_gestureEvent.direction): where a swipe is heading.
enum {
    _SwipeDirectionNone = 0,
    _SwipeDirectionLeft = 1,
    _SwipeDirectionRight = 2,
    _SwipeDirectionUp = 3,
    _SwipeDirectionDown = 4,
};

enum {
    kPointerEventSize = 164,
    kPointerEventHeaderSize = 88,
    kRawEventMaxBytes = 64,
    kDeviceStatusTextMax = 59, // characters; the 60th byte is always 0
};

#pragma pack(push, 1)

typedef struct _PointerEvent
{
    uint8_t hDevice;         // device handle; 0 in configuration records
    uint8_t stylus;          // contact number within the device
    uint64_t type;           // one event-type bit
    uint64_t length;         // raw records: the packet bytes that follow; else 0
    uint8_t mousePortOff;    // a client switched the mouse port off for this contact
    uint8_t deviceReport;    // built from a device's contact report
    uint8_t sourceInterface; // USB interface of the packet
    uint8_t sourceEndpoint;  // USB endpoint of the packet
    uint8_t sourceReport;    // HID report id; 0 after legacy decoding
    uint8_t calibrating;     // a client holds "VORN Calibrate"
    uint8_t monitorNumber;   // the device's monitor_number
    uint8_t reserved[63];

    union
    {
        struct
        {
            int32_t rx, ry; // raw, as decoded
            int32_t cx, cy; // calibrated 0..65535 on the device's monitor
            int32_t sx, sy; // global screen pixels
            int32_t ix, iy; // 65536ths of the primary monitor
        } _xyEvent;

        struct
        {
            uint8_t data[kRawEventMaxBytes];
        } _rawEvent;

        struct
        {
            int16_t id;
            int16_t row;
            int16_t col;
            uint8_t touching;
        } _toolbarEvent;

        struct
        {
            uint16_t subKind;
            uint16_t level; // _ConfigDeviceStatus: 0 notice, 1 request to the user, 2 error
            union
            {
                uint32_t value; // _ConfigSignalProgram
                int32_t show;   // _ConfigScreenMask
                char text[kDeviceStatusTextMax + 1]; // _ConfigDeviceStatus, Latin-1, NUL-padded
            };
            int32_t calDevice;  // _ConfigCalibrate
            int32_t calToolbar;
            int32_t calMode;    // first letter of the calibration mode
        } _configEvent;

        struct
        {
            uint8_t contactStatus; // _DigitiserTip ... _DigitiserEraser
            uint8_t reserved1[4];
            uint8_t statusChanged;
            uint8_t statusValid;
            int32_t sx, sy;
            int32_t ix, iy;
            int32_t x, y;
            uint16_t zValid;
            uint32_t z;
            uint32_t reserved2;
            uint16_t stylusValid;
            uint8_t digitiserType; // _DigitiserTypePen, _DigitiserTypeTouch
            uint8_t reserved3[32];
        } _digitiserEvent;

        struct
        {
            uint16_t button;
            uint16_t state;
            uint16_t reserved;
        } _logicalEvent;

        struct
        {
            uint16_t to; // 1 touching, 0 lifted
            uint16_t ti;
        } _physicalEvent;

        struct
        {
            int32_t sound;
        } _soundEvent;

        struct
        {
            int32_t elapsedTicks;
            int32_t neededTicks;
        } _interactiveTouchEvent;

        struct
        {
            uint8_t kind;
            uint8_t code1;
            uint8_t direction; // _SwipeDirectionNone ... _SwipeDirectionDown
            uint8_t code2;
            float values[5];
            struct
            {
                int16_t x;
                int16_t y;
            } points[6];
        } _gestureEvent;

        uint8_t bytes[kPointerEventSize - kPointerEventHeaderSize];
    } _pe;
} _PointerEvent;

#pragma pack(pop)

#ifdef __cplusplus
#define VORN_RECORD_ASSERT(cond) static_assert(cond, #cond)
#else
#define VORN_RECORD_ASSERT(cond) _Static_assert(cond, #cond)
#endif

VORN_RECORD_ASSERT(sizeof(_PointerEvent) == kPointerEventSize);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, stylus) == 1);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, type) == 2);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, length) == 10);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, mousePortOff) == 18);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, deviceReport) == 19);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, sourceInterface) == 20);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, sourceEndpoint) == 21);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, sourceReport) == 22);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, calibrating) == 23);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, monitorNumber) == 24);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, reserved) == 25);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, _pe) == kPointerEventHeaderSize);

VORN_RECORD_ASSERT(offsetof(_PointerEvent, _pe._xyEvent.ry) == 92);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, _pe._xyEvent.cx) == 96);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, _pe._xyEvent.sx) == 104);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, _pe._xyEvent.ix) == 112);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, _pe._xyEvent.iy) == 116);

VORN_RECORD_ASSERT(offsetof(_PointerEvent, _pe._toolbarEvent.row) == 90);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, _pe._toolbarEvent.col) == 92);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, _pe._toolbarEvent.touching) == 94);

VORN_RECORD_ASSERT(offsetof(_PointerEvent, _pe._configEvent.subKind) == 88);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, _pe._configEvent.level) == 90);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, _pe._configEvent.value) == 92);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, _pe._configEvent.text) == 92);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, _pe._configEvent.calDevice) == 152);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, _pe._configEvent.calToolbar) == 156);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, _pe._configEvent.calMode) == 160);

VORN_RECORD_ASSERT(offsetof(_PointerEvent, _pe._digitiserEvent.statusChanged) == 93);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, _pe._digitiserEvent.statusValid) == 94);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, _pe._digitiserEvent.sx) == 95);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, _pe._digitiserEvent.sy) == 99);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, _pe._digitiserEvent.ix) == 103);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, _pe._digitiserEvent.iy) == 107);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, _pe._digitiserEvent.x) == 111);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, _pe._digitiserEvent.y) == 115);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, _pe._digitiserEvent.zValid) == 119);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, _pe._digitiserEvent.z) == 121);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, _pe._digitiserEvent.reserved2) == 125);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, _pe._digitiserEvent.stylusValid) == 129);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, _pe._digitiserEvent.digitiserType) == 131);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, _pe._digitiserEvent.reserved3) + 32 == kPointerEventSize);

VORN_RECORD_ASSERT(offsetof(_PointerEvent, _pe._logicalEvent.state) == 90);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, _pe._physicalEvent.ti) == 90);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, _pe._soundEvent.sound) == 88);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, _pe._interactiveTouchEvent.neededTicks) == 92);

VORN_RECORD_ASSERT(offsetof(_PointerEvent, _pe._gestureEvent.code1) == 89);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, _pe._gestureEvent.direction) == 90);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, _pe._gestureEvent.code2) == 91);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, _pe._gestureEvent.values) == 92);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, _pe._gestureEvent.points) == 112);
VORN_RECORD_ASSERT(offsetof(_PointerEvent, _pe._gestureEvent.points[3]) == 124);

#undef VORN_RECORD_ASSERT
