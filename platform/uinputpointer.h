#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>

struct libevdev;
struct libevdev_uinput;

// One event for the kernel's input layer: the type, code and value of a struct input_event (the
// kernel stamps the time).
struct UinputEvent
{
    quint16 type = 0;
    quint16 code = 0;
    qint32 value = 0;

    bool operator==(const UinputEvent& other) const
    {
        return type == other.type && code == other.code && value == other.value;
    }
};

// Where the virtual pointer's events are written: the uinput device, or a test's recorder.
class UinputSink
{
public:
    virtual ~UinputSink() = default;
    // Writes one event; false when it did not reach the device.
    virtual bool write(const UinputEvent& event) = 0;
};

// The "VORN virtual pointer": an absolute pointer with ABS_X and ABS_Y over 0..axisMaximum and a
// left button, made through uinput (libevdev). It exists from create() until it is destroyed.
class UinputPointer : public UinputSink
{
public:
    static constexpr const char* kName = "VORN virtual pointer";

    // Creates the device through the uinput node at path; null, with the reason in *reason, when
    // the node cannot be opened (no module, no rights) or refuses the device.
    static std::unique_ptr<UinputPointer> create(const QByteArray& path, int axisMaximum, QString* reason);
    ~UinputPointer() override;

    UinputPointer(const UinputPointer&) = delete;
    UinputPointer& operator=(const UinputPointer&) = delete;

    bool write(const UinputEvent& event) override;
    // The event node the kernel made for the device ("/dev/input/eventN"); empty when unknown.
    QString deviceNode() const;

private:
    UinputPointer(int descriptor, libevdev* description, libevdev_uinput* device);

    int theDescriptor;
    libevdev* theDescription;
    libevdev_uinput* theDevice;
};
