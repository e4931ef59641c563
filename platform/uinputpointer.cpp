/*
 * Creates a virtual pointer in two steps, describing it to libevdev and then handing the
 * description to the kernel through a uinput descriptor. The object owns the descriptor, the
 * description and the device from then on, and events go straight to the device.
 */
#include "platform/uinputpointer.h"

#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
QString reasonOf(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The caller owns the result and frees it with libevdev_free. Both ends of the axis range count: a
// maximum of 1000 gives 1001 positions.
libevdev* describePointer(int axisMaximum)
{
    libevdev* description = libevdev_new();
    if (!description)
        return nullptr;
    libevdev_set_name(description, UinputPointer::kName);
    libevdev_set_id_bustype(description, BUS_VIRTUAL);
    input_absinfo axis{};
    axis.minimum = 0;
    axis.maximum = axisMaximum;
    libevdev_enable_event_type(description, EV_ABS);
    libevdev_enable_event_code(description, EV_ABS, ABS_X, &axis);
    libevdev_enable_event_code(description, EV_ABS, ABS_Y, &axis);
    libevdev_enable_event_type(description, EV_KEY);
    libevdev_enable_event_code(description, EV_KEY, BTN_LEFT, nullptr);
    libevdev_enable_event_code(description, EV_KEY, BTN_RIGHT, nullptr);
    libevdev_enable_event_code(description, EV_KEY, BTN_MIDDLE, nullptr);
    return description;
}
}

std::unique_ptr<UinputPointer> UinputPointer::create(const QByteArray& path, int axisMaximum, QString* reason)
{
    // The descriptor is a plain int until the object takes it over, so each failure below closes
    // it by hand. O_CLOEXEC keeps it out of programs started later.
    const int descriptor = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        *reason = QStringLiteral("cannot open %1: %2").arg(QString::fromLocal8Bit(path), reasonOf(errno));
        return nullptr;
    }
    libevdev* description = describePointer(axisMaximum);
    if (!description) {
        ::close(descriptor);
        *reason = QStringLiteral("no memory for the device description");
        return nullptr;
    }
    libevdev_uinput* device = nullptr;
    const int result = libevdev_uinput_create_from_device(description, descriptor, &device);
    // libevdev returns the negated errno, which is why the message below turns the sign round.
    if (result < 0) {
        libevdev_free(description);
        ::close(descriptor);
        *reason = QStringLiteral("%1 refused the device: %2").arg(QString::fromLocal8Bit(path), reasonOf(-result));
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot be used.
    return std::unique_ptr<UinputPointer>(new UinputPointer(descriptor, description, device));
}

UinputPointer::UinputPointer(int descriptor, libevdev* description, libevdev_uinput* device)
    : theDescriptor(descriptor)
    , theDescription(description)
    , theDevice(device)
{
}

UinputPointer::~UinputPointer()
{
    // The device goes with its uinput handle; the descriptor was ours, so it is closed here.
    libevdev_uinput_destroy(theDevice);
    libevdev_free(theDescription);
    ::close(theDescriptor);
}

bool UinputPointer::write(const UinputEvent& event)
{
    // Nothing is added to the event: the caller ends each group with its own EV_SYN/SYN_REPORT,
    // without which readers do not see the group as complete.
    return libevdev_uinput_write_event(theDevice, event.type, event.code, event.value) == 0;
}

QString UinputPointer::deviceNode() const
{
    const char* node = libevdev_uinput_get_devnode(theDevice);
    return node ? QString::fromLocal8Bit(node) : QString();
}
