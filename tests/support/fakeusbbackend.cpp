#include "fakeusbbackend.h"

#include "usbresponder.h"

#include <QtEndian>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace {
const int kSetupSize = 8;

QString Hex(int value, int digits)
{
    return QString::number(value, 16).rightJustified(digits, QLatin1Char('0'));
}

void Append16(QByteArray& bytes, int value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char((value >> 8) & 0xFF));
}

int StringIndex(const QString& text, int index)
{
    return text.isEmpty() ? 0 : index;
}
}

struct FakeUsbBackend::FakeDevice
{
    using AnswerKey = std::tuple<int, int, int, int>; // request type, request, value, index (-1: any)

    int id = 0;
    Device plan;
    int address = 0;
    bool plugged = true;
    QByteArray configuration;
    int configurationValue = 1;
    std::map<AnswerKey, Answer> answers;
    std::map<int, std::deque<libusb_transfer*>> inFlight; // reader transfers by endpoint
    std::map<int, std::deque<QByteArray>> waiting;         // packets that came before a transfer
    std::list<libusb_transfer*> pendingControls;
    std::set<libusb_transfer*> deafToCancel; // pending controls a cancel leaves pending
    std::shared_ptr<UsbResponder> responder;
};

struct FakeUsbBackend::FakeHandle
{
    FakeDevice* device = nullptr;
};

// A configuration descriptor in libusb's form, with the storage its pointers point into.
struct FakeUsbBackend::FakeConfig
{
    libusb_config_descriptor config{};
    std::vector<libusb_interface> interfaces;
    std::vector<std::vector<libusb_interface_descriptor>> alternates;
    std::vector<std::vector<std::vector<libusb_endpoint_descriptor>>> endpoints;
    std::list<QByteArray> extras;

    explicit FakeConfig(const QByteArray& bytes);
};

FakeUsbBackend::FakeConfig::FakeConfig(const QByteArray& bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const int size = bytes.size();
    if (size >= LIBUSB_DT_CONFIG_SIZE) {
        config.bLength = b[0];
        config.bDescriptorType = b[1];
        config.wTotalLength = quint16(b[2] | (b[3] << 8));
        config.bConfigurationValue = b[5];
        config.iConfiguration = b[6];
        config.bmAttributes = b[7];
        config.MaxPower = b[8];
    }
    // Class descriptors go to the endpoint before them, else to the interface.
    std::vector<std::vector<QByteArray>> interfaceExtras;
    std::vector<std::vector<std::vector<QByteArray>>> endpointExtras;
    for (int at = config.bLength; at + 2 <= size;) {
        const int length = b[at];
        const int type = b[at + 1];
        if (length < 2 || at + length > size)
            break;
        const QByteArray descriptor = bytes.mid(at, length);
        if (type == LIBUSB_DT_INTERFACE && length >= LIBUSB_DT_INTERFACE_SIZE) {
            libusb_interface_descriptor alternate{};
            alternate.bLength = b[at];
            alternate.bDescriptorType = b[at + 1];
            alternate.bInterfaceNumber = b[at + 2];
            alternate.bAlternateSetting = b[at + 3];
            alternate.bNumEndpoints = 0;
            alternate.bInterfaceClass = b[at + 5];
            alternate.bInterfaceSubClass = b[at + 6];
            alternate.bInterfaceProtocol = b[at + 7];
            alternate.iInterface = b[at + 8];
            if (alternate.bAlternateSetting == 0 || alternates.empty()) {
                alternates.emplace_back();
                endpoints.emplace_back();
                interfaceExtras.emplace_back();
                endpointExtras.emplace_back();
            }
            alternates.back().push_back(alternate);
            endpoints.back().emplace_back();
            interfaceExtras.back().emplace_back();
            endpointExtras.back().emplace_back();
        } else if (type == LIBUSB_DT_ENDPOINT && length >= LIBUSB_DT_ENDPOINT_SIZE && !alternates.empty()) {
            libusb_endpoint_descriptor endpoint{};
            endpoint.bLength = b[at];
            endpoint.bDescriptorType = b[at + 1];
            endpoint.bEndpointAddress = b[at + 2];
            endpoint.bmAttributes = b[at + 3];
            endpoint.wMaxPacketSize = quint16(b[at + 4] | (b[at + 5] << 8));
            endpoint.bInterval = b[at + 6];
            endpoints.back().back().push_back(endpoint);
            endpointExtras.back().back().emplace_back();
        } else if (!alternates.empty()) {
            if (!endpoints.back().back().empty())
                endpointExtras.back().back().back() += descriptor;
            else
                interfaceExtras.back().back() += descriptor;
        }
        at += length;
    }
    interfaces.resize(alternates.size());
    for (size_t i = 0; i < alternates.size(); ++i) {
        for (size_t a = 0; a < alternates[i].size(); ++a) {
            libusb_interface_descriptor& alternate = alternates[i][a];
            std::vector<libusb_endpoint_descriptor>& list = endpoints[i][a];
            for (size_t e = 0; e < list.size(); ++e) {
                extras.push_back(endpointExtras[i][a][e]);
                list[e].extra = reinterpret_cast<const unsigned char*>(extras.back().constData());
                list[e].extra_length = extras.back().size();
            }
            alternate.bNumEndpoints = uint8_t(list.size());
            alternate.endpoint = list.empty() ? nullptr : list.data();
            extras.push_back(interfaceExtras[i][a]);
            alternate.extra = extras.back().isEmpty() ? nullptr : reinterpret_cast<const unsigned char*>(extras.back().constData());
            alternate.extra_length = extras.back().size();
        }
        interfaces[i].altsetting = alternates[i].data();
        interfaces[i].num_altsetting = int(alternates[i].size());
    }
    config.bNumInterfaces = uint8_t(interfaces.size());
    config.interface = interfaces.empty() ? nullptr : interfaces.data();
}

QString FakeUsbBackend::Setup::text() const
{
    QString text = Hex(requestType, 2) + QLatin1Char(' ') + Hex(request, 2) + QLatin1Char(' ') + Hex(value, 4)
                   + QLatin1Char(' ') + Hex(index, 4) + QLatin1Char(' ') + Hex(length, 4);
    if (!data.isEmpty())
        text += QLatin1Char(' ') + QString::fromLatin1(data.toHex());
    return text;
}

FakeUsbBackend::FakeUsbBackend() = default;

FakeUsbBackend::~FakeUsbBackend()
{
    for (libusb_transfer* transfer : theTransfers)
        std::free(transfer);
    for (FakeHandle* handle : theHandles)
        delete handle;
}

QByteArray FakeUsbBackend::DeviceDescriptor(const Device& device)
{
    QByteArray bytes;
    bytes.append(char(18));
    bytes.append(char(LIBUSB_DT_DEVICE));
    Append16(bytes, 0x0200);
    bytes.append(3, '\0'); // class, subclass, protocol: per interface
    bytes.append(char(64));
    Append16(bytes, device.vendorId);
    Append16(bytes, device.productId);
    Append16(bytes, device.bcdDevice);
    bytes.append(char(StringIndex(device.manufacturer, 1)));
    bytes.append(char(StringIndex(device.product, 2)));
    bytes.append(char(StringIndex(device.serialNumber, 3)));
    bytes.append(char(1));
    return bytes;
}

QByteArray FakeUsbBackend::ConfigurationDescriptor(const Device& device)
{
    if (!device.configuration.isEmpty())
        return device.configuration;
    QByteArray body;
    for (int i = 0; i < device.interfaces.size(); ++i) {
        const Interface& interface = device.interfaces.at(i);
        body.append(char(LIBUSB_DT_INTERFACE_SIZE));
        body.append(char(LIBUSB_DT_INTERFACE));
        body.append(char(i));
        body.append(char(0));
        body.append(char(interface.endpoints.size()));
        body.append(char(interface.interfaceClass));
        body.append(2, '\0');
        body.append(char(0));
        if (interface.interfaceClass == LIBUSB_CLASS_HID) {
            QByteArray hid;
            hid.append(char(9));
            hid.append(char(LIBUSB_DT_HID));
            Append16(hid, 0x0111);
            hid.append(char(0));
            hid.append(char(1));
            hid.append(char(LIBUSB_DT_REPORT));
            Append16(hid, interface.reportDescriptor.size());
            hid.truncate(interface.classDescriptorLength);
            if (!hid.isEmpty())
                hid[0] = char(hid.size());
            body += hid;
        }
        for (const Endpoint& endpoint : interface.endpoints) {
            body.append(char(LIBUSB_DT_ENDPOINT_SIZE));
            body.append(char(LIBUSB_DT_ENDPOINT));
            body.append(char(endpoint.address));
            body.append(char(endpoint.attributes));
            Append16(body, endpoint.maxPacketSize);
            body.append(char(1));
        }
    }
    QByteArray bytes;
    bytes.append(char(LIBUSB_DT_CONFIG_SIZE));
    bytes.append(char(LIBUSB_DT_CONFIG));
    Append16(bytes, LIBUSB_DT_CONFIG_SIZE + body.size());
    bytes.append(char(device.interfaces.size()));
    bytes.append(char(1));
    bytes.append(char(0));
    bytes.append(char(0xA0));
    bytes.append(char(50));
    return bytes + body;
}

int FakeUsbBackend::plug(const Device& device)
{
    std::lock_guard<std::mutex> lock(theMutex);
    FakeDevice fake;
    fake.id = theNextId++;
    fake.plan = device;
    fake.address = fake.id + 1;
    fake.configuration = ConfigurationDescriptor(device);
    theDevices.push_back(fake);
    return fake.id;
}

void FakeUsbBackend::unplug(int id)
{
    std::lock_guard<std::mutex> lock(theMutex);
    FakeDevice* device = Find(id);
    if (!device)
        return;
    device->plugged = false;
    for (auto& [endpoint, queue] : device->inFlight) {
        for (libusb_transfer* transfer : queue)
            Finish(transfer, LIBUSB_TRANSFER_NO_DEVICE);
        queue.clear();
    }
    for (libusb_transfer* transfer : device->pendingControls)
        Finish(transfer, LIBUSB_TRANSFER_NO_DEVICE);
    device->pendingControls.clear();
    device->deafToCancel.clear();
}

void FakeUsbBackend::replug(int id)
{
    std::lock_guard<std::mutex> lock(theMutex);
    if (FakeDevice* device = Find(id)) {
        device->plugged = true;
        device->waiting.clear();
    }
}

void FakeUsbBackend::sendPacket(int id, int endpoint, const QByteArray& bytes)
{
    std::lock_guard<std::mutex> lock(theMutex);
    FakeDevice* device = Find(id);
    if (device && device->plugged)
        Deliver(*device, endpoint, bytes);
}

void FakeUsbBackend::Deliver(FakeDevice& device, int endpoint, const QByteArray& bytes)
{
    std::deque<libusb_transfer*>& queue = device.inFlight[endpoint];
    if (queue.empty()) {
        device.waiting[endpoint].push_back(bytes);
        return;
    }
    libusb_transfer* transfer = queue.front();
    queue.pop_front();
    const int length = qMin(bytes.size(), transfer->length);
    std::memcpy(transfer->buffer, bytes.constData(), size_t(length));
    transfer->actual_length = length;
    Finish(transfer, LIBUSB_TRANSFER_COMPLETED);
}

bool FakeUsbBackend::endTransfer(int id, int endpoint, int status)
{
    std::lock_guard<std::mutex> lock(theMutex);
    FakeDevice* device = Find(id);
    if (!device)
        return false;
    std::deque<libusb_transfer*>& queue = device->inFlight[endpoint];
    if (queue.empty())
        return false;
    libusb_transfer* transfer = queue.front();
    queue.pop_front();
    transfer->actual_length = 0;
    Finish(transfer, status);
    return true;
}

int FakeUsbBackend::inFlight(int id, int endpoint) const
{
    std::lock_guard<std::mutex> lock(theMutex);
    const FakeDevice* device = Find(id);
    if (!device)
        return 0;
    int count = 0;
    for (const auto& [address, queue] : device->inFlight) {
        if (endpoint < 0 || address == endpoint)
            count += int(queue.size());
    }
    return count;
}

void FakeUsbBackend::respond(int id, std::shared_ptr<UsbResponder> responder)
{
    std::lock_guard<std::mutex> lock(theMutex);
    if (FakeDevice* device = Find(id))
        device->responder = std::move(responder);
}

void FakeUsbBackend::answer(int id, quint8 requestType, quint8 request, quint16 value, int index, const Answer& reply)
{
    std::lock_guard<std::mutex> lock(theMutex);
    if (FakeDevice* device = Find(id))
        device->answers[{requestType, request, value, index}] = reply;
}

void FakeUsbBackend::failNext(const QString& call, int error)
{
    std::lock_guard<std::mutex> lock(theMutex);
    theFailures[call] = error;
}

QList<FakeUsbBackend::Setup> FakeUsbBackend::controlTransfers(int id) const
{
    std::lock_guard<std::mutex> lock(theMutex);
    QList<Setup> setups;
    for (const Setup& setup : theSetups) {
        if (id < 0 || setup.device == id)
            setups.append(setup);
    }
    return setups;
}

QStringList FakeUsbBackend::calls(int id) const
{
    std::lock_guard<std::mutex> lock(theMutex);
    QStringList texts;
    for (const auto& [device, text] : theCalls) {
        if (id < 0 || device == id)
            texts.append(text);
    }
    return texts;
}

void FakeUsbBackend::clearRecords()
{
    std::lock_guard<std::mutex> lock(theMutex);
    theSetups.clear();
    theCalls.clear();
}

int FakeUsbBackend::openHandles() const
{
    std::lock_guard<std::mutex> lock(theMutex);
    return int(theHandles.size());
}

int FakeUsbBackend::liveTransfers() const
{
    std::lock_guard<std::mutex> lock(theMutex);
    return int(theTransfers.size());
}

int FakeUsbBackend::listsFreed() const
{
    std::lock_guard<std::mutex> lock(theMutex);
    return theListsFreed;
}

FakeUsbBackend::FakeDevice* FakeUsbBackend::Find(int id) const
{
    for (const FakeDevice& device : theDevices) {
        if (device.id == id)
            return const_cast<FakeDevice*>(&device);
    }
    return nullptr;
}

FakeUsbBackend::FakeHandle* FakeUsbBackend::HandleOf(libusb_device_handle* handle) const
{
    auto* fake = reinterpret_cast<FakeHandle*>(handle);
    return theHandles.count(fake) ? fake : nullptr;
}

int FakeUsbBackend::Fail(const char* call)
{
    const auto found = theFailures.find(QLatin1String(call));
    if (found == theFailures.end())
        return LIBUSB_SUCCESS;
    const int error = found.value();
    theFailures.erase(found);
    return error;
}

void FakeUsbBackend::Record(int id, const QString& text)
{
    theCalls.append({id, text});
}

void FakeUsbBackend::Finish(libusb_transfer* transfer, int status)
{
    transfer->status = libusb_transfer_status(status);
    theReady.push_back(transfer);
    theChange.notify_all();
}

int FakeUsbBackend::init()
{
    std::lock_guard<std::mutex> lock(theMutex);
    return Fail("init");
}

void FakeUsbBackend::exit()
{
}

ssize_t FakeUsbBackend::getDeviceList(libusb_device*** list)
{
    std::lock_guard<std::mutex> lock(theMutex);
    *list = nullptr;
    if (const int error = Fail("getDeviceList"))
        return error;
    std::vector<FakeDevice*> present;
    for (FakeDevice& device : theDevices) {
        if (device.plugged && !device.plan.systemOnly)
            present.push_back(&device);
    }
    auto** devices = static_cast<libusb_device**>(std::calloc(present.size() + 1, sizeof(libusb_device*)));
    for (size_t i = 0; i < present.size(); ++i)
        devices[i] = reinterpret_cast<libusb_device*>(present[i]);
    *list = devices;
    return ssize_t(present.size());
}

void FakeUsbBackend::freeDeviceList(libusb_device** list, int)
{
    std::lock_guard<std::mutex> lock(theMutex);
    if (!list)
        return;
    std::free(list);
    ++theListsFreed;
    theChange.notify_all();
}

int FakeUsbBackend::getDeviceDescriptor(libusb_device* device, libusb_device_descriptor* descriptor)
{
    std::lock_guard<std::mutex> lock(theMutex);
    const auto* fake = reinterpret_cast<FakeDevice*>(device);
    const QByteArray bytes = DeviceDescriptor(fake->plan);
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    descriptor->bLength = b[0];
    descriptor->bDescriptorType = b[1];
    descriptor->bcdUSB = quint16(b[2] | (b[3] << 8));
    descriptor->bDeviceClass = 0;
    descriptor->bDeviceSubClass = 0;
    descriptor->bDeviceProtocol = 0;
    descriptor->bMaxPacketSize0 = b[7];
    descriptor->idVendor = quint16(fake->plan.vendorId);
    descriptor->idProduct = quint16(fake->plan.productId);
    descriptor->bcdDevice = quint16(fake->plan.bcdDevice);
    descriptor->iManufacturer = b[14];
    descriptor->iProduct = b[15];
    descriptor->iSerialNumber = b[16];
    descriptor->bNumConfigurations = 1;
    return LIBUSB_SUCCESS;
}

uint8_t FakeUsbBackend::getBusNumber(libusb_device* device)
{
    std::lock_guard<std::mutex> lock(theMutex);
    return uint8_t(reinterpret_cast<FakeDevice*>(device)->plan.bus);
}

uint8_t FakeUsbBackend::getDeviceAddress(libusb_device* device)
{
    std::lock_guard<std::mutex> lock(theMutex);
    return uint8_t(reinterpret_cast<FakeDevice*>(device)->address);
}

int FakeUsbBackend::getPortNumbers(libusb_device* device, uint8_t* ports, int length)
{
    std::lock_guard<std::mutex> lock(theMutex);
    const QList<int>& path = reinterpret_cast<FakeDevice*>(device)->plan.ports;
    if (path.size() > length)
        return LIBUSB_ERROR_OVERFLOW;
    for (int i = 0; i < path.size(); ++i)
        ports[i] = uint8_t(path.at(i));
    return path.size();
}

int FakeUsbBackend::getActiveConfigDescriptor(libusb_device* device, libusb_config_descriptor** config)
{
    return getConfigDescriptor(device, 0, config);
}

int FakeUsbBackend::getConfigDescriptor(libusb_device* device, uint8_t index, libusb_config_descriptor** config)
{
    std::lock_guard<std::mutex> lock(theMutex);
    if (index != 0)
        return LIBUSB_ERROR_NOT_FOUND;
    auto fake = std::make_unique<FakeConfig>(reinterpret_cast<FakeDevice*>(device)->configuration);
    *config = &fake->config;
    theConfigs[*config] = std::move(fake);
    return LIBUSB_SUCCESS;
}

void FakeUsbBackend::freeConfigDescriptor(libusb_config_descriptor* config)
{
    std::lock_guard<std::mutex> lock(theMutex);
    theConfigs.erase(config);
}

int FakeUsbBackend::open(libusb_device* device, libusb_device_handle** handle)
{
    std::lock_guard<std::mutex> lock(theMutex);
    auto* fake = reinterpret_cast<FakeDevice*>(device);
    Record(fake->id, QStringLiteral("open %1").arg(fake->id));
    if (const int error = Fail("open"))
        return error;
    if (!fake->plugged)
        return LIBUSB_ERROR_NO_DEVICE;
    auto* opened = new FakeHandle{fake};
    theHandles.insert(opened);
    *handle = reinterpret_cast<libusb_device_handle*>(opened);
    return LIBUSB_SUCCESS;
}

void FakeUsbBackend::close(libusb_device_handle* handle)
{
    std::lock_guard<std::mutex> lock(theMutex);
    FakeHandle* fake = HandleOf(handle);
    if (!fake)
        return;
    Record(fake->device->id, QStringLiteral("close %1").arg(fake->device->id));
    theHandles.erase(fake);
    delete fake;
}

int FakeUsbBackend::getConfiguration(libusb_device_handle* handle, int* configuration)
{
    std::lock_guard<std::mutex> lock(theMutex);
    FakeHandle* fake = HandleOf(handle);
    if (!fake)
        return LIBUSB_ERROR_NO_DEVICE;
    *configuration = fake->device->configurationValue;
    return LIBUSB_SUCCESS;
}

int FakeUsbBackend::setConfiguration(libusb_device_handle* handle, int configuration)
{
    std::lock_guard<std::mutex> lock(theMutex);
    FakeHandle* fake = HandleOf(handle);
    if (!fake)
        return LIBUSB_ERROR_NO_DEVICE;
    Record(fake->device->id, QStringLiteral("setconfig %1 %2").arg(fake->device->id).arg(configuration));
    if (const int error = Fail("setConfiguration"))
        return error;
    fake->device->configurationValue = configuration;
    return LIBUSB_SUCCESS;
}

int FakeUsbBackend::getStringDescriptorAscii(libusb_device_handle* handle, uint8_t index, unsigned char* data, int length)
{
    std::lock_guard<std::mutex> lock(theMutex);
    FakeHandle* fake = HandleOf(handle);
    if (!fake)
        return LIBUSB_ERROR_NO_DEVICE;
    const Device& plan = fake->device->plan;
    const QString text = index == 1 ? plan.manufacturer : index == 2 ? plan.product : index == 3 ? plan.serialNumber : QString();
    if (text.isEmpty())
        return LIBUSB_ERROR_PIPE;
    const QByteArray ascii = text.toLatin1().left(length - 1);
    std::memcpy(data, ascii.constData(), size_t(ascii.size()));
    data[ascii.size()] = 0;
    return ascii.size();
}

int FakeUsbBackend::detachKernelDriver(libusb_device_handle* handle, int interfaceNumber)
{
    std::lock_guard<std::mutex> lock(theMutex);
    FakeHandle* fake = HandleOf(handle);
    if (!fake)
        return LIBUSB_ERROR_NO_DEVICE;
    Record(fake->device->id, QStringLiteral("detach %1 %2").arg(fake->device->id).arg(interfaceNumber));
    return LIBUSB_ERROR_NOT_FOUND;
}

int FakeUsbBackend::claimInterface(libusb_device_handle* handle, int interfaceNumber)
{
    std::lock_guard<std::mutex> lock(theMutex);
    FakeHandle* fake = HandleOf(handle);
    if (!fake)
        return LIBUSB_ERROR_NO_DEVICE;
    Record(fake->device->id, QStringLiteral("claim %1 %2").arg(fake->device->id).arg(interfaceNumber));
    return Fail("claimInterface");
}

int FakeUsbBackend::releaseInterface(libusb_device_handle* handle, int interfaceNumber)
{
    std::lock_guard<std::mutex> lock(theMutex);
    FakeHandle* fake = HandleOf(handle);
    if (!fake)
        return LIBUSB_ERROR_NO_DEVICE;
    Record(fake->device->id, QStringLiteral("release %1 %2").arg(fake->device->id).arg(interfaceNumber));
    return LIBUSB_SUCCESS;
}

int FakeUsbBackend::setInterfaceAltSetting(libusb_device_handle* handle, int interfaceNumber, int alternateSetting)
{
    std::lock_guard<std::mutex> lock(theMutex);
    FakeHandle* fake = HandleOf(handle);
    if (!fake)
        return LIBUSB_ERROR_NO_DEVICE;
    Record(fake->device->id, QStringLiteral("altsetting %1 %2 %3").arg(fake->device->id).arg(interfaceNumber).arg(alternateSetting));
    return LIBUSB_SUCCESS;
}

int FakeUsbBackend::clearHalt(libusb_device_handle* handle, unsigned char endpoint)
{
    std::lock_guard<std::mutex> lock(theMutex);
    FakeHandle* fake = HandleOf(handle);
    if (!fake)
        return LIBUSB_ERROR_NO_DEVICE;
    Record(fake->device->id, QStringLiteral("clearhalt %1 %2").arg(fake->device->id).arg(Hex(endpoint, 2)));
    return LIBUSB_SUCCESS;
}

int FakeUsbBackend::resetDevice(libusb_device_handle* handle)
{
    std::lock_guard<std::mutex> lock(theMutex);
    FakeHandle* fake = HandleOf(handle);
    if (!fake)
        return LIBUSB_ERROR_NO_DEVICE;
    Record(fake->device->id, QStringLiteral("reset %1").arg(fake->device->id));
    return LIBUSB_SUCCESS;
}

int FakeUsbBackend::interruptTransfer(libusb_device_handle* handle, unsigned char endpoint, unsigned char* data,
                                      int length, int* transferred, unsigned int)
{
    std::lock_guard<std::mutex> lock(theMutex);
    FakeHandle* fake = HandleOf(handle);
    if (!fake || !fake->device->plugged)
        return LIBUSB_ERROR_NO_DEVICE;
    const bool in = endpoint & LIBUSB_ENDPOINT_IN;
    const QByteArray bytes = in ? QByteArray() : QByteArray(reinterpret_cast<const char*>(data), length);
    Record(fake->device->id, QStringLiteral("interrupt %1 %2 %3").arg(fake->device->id).arg(Hex(endpoint, 2), QString::fromLatin1(bytes.toHex())));
    *transferred = in ? 0 : length;
    if (!in && fake->device->responder) {
        UsbResponder::Output output;
        fake->device->responder->interruptOut(endpoint, bytes, output);
        for (const UsbResponder::Output::Packet& packet : output.packets)
            Deliver(*fake->device, packet.endpoint, packet.bytes);
    }
    return LIBUSB_SUCCESS;
}

libusb_transfer* FakeUsbBackend::allocTransfer(int isoPackets)
{
    std::lock_guard<std::mutex> lock(theMutex);
    auto* transfer = static_cast<libusb_transfer*>(
        std::calloc(1, sizeof(libusb_transfer) + size_t(qMax(isoPackets, 0)) * sizeof(libusb_iso_packet_descriptor)));
    theTransfers.insert(transfer);
    return transfer;
}

void FakeUsbBackend::freeTransfer(libusb_transfer* transfer)
{
    std::lock_guard<std::mutex> lock(theMutex);
    if (theTransfers.erase(transfer))
        std::free(transfer);
}

FakeUsbBackend::Answer FakeUsbBackend::ControlAnswer(const FakeDevice& device, const Setup& setup) const
{
    for (const int index : {int(setup.index), -1}) {
        const auto found = device.answers.find({setup.requestType, setup.request, setup.value, index});
        if (found != device.answers.end())
            return found->second;
    }
    Answer reply;
    if (setup.requestType == 0x80 && setup.request == LIBUSB_REQUEST_GET_DESCRIPTOR) {
        const int type = setup.value >> 8;
        if (type == LIBUSB_DT_DEVICE)
            reply.data = DeviceDescriptor(device.plan);
        else if (type == LIBUSB_DT_CONFIG)
            reply.data = device.configuration;
        else
            reply.status = LIBUSB_TRANSFER_STALL;
    } else if (setup.requestType == 0x81 && setup.request == LIBUSB_REQUEST_GET_DESCRIPTOR && setup.value == 0x2200) {
        if (setup.index < device.plan.interfaces.size())
            reply.data = device.plan.interfaces.at(setup.index).reportDescriptor;
        else
            reply.status = LIBUSB_TRANSFER_STALL;
    }
    return reply;
}

int FakeUsbBackend::submitTransfer(libusb_transfer* transfer)
{
    std::lock_guard<std::mutex> lock(theMutex);
    if (const int error = Fail("submitTransfer"))
        return error;
    FakeHandle* handle = HandleOf(transfer->dev_handle);
    if (!handle)
        return LIBUSB_ERROR_NO_DEVICE;
    FakeDevice& device = *handle->device;
    if (!device.plugged)
        return LIBUSB_ERROR_NO_DEVICE;
    if (transfer->type != LIBUSB_TRANSFER_TYPE_CONTROL) {
        const int endpoint = transfer->endpoint;
        std::deque<QByteArray>& waiting = device.waiting[endpoint];
        if (!waiting.empty()) {
            const QByteArray bytes = waiting.front();
            waiting.pop_front();
            const int length = qMin(bytes.size(), transfer->length);
            std::memcpy(transfer->buffer, bytes.constData(), size_t(length));
            transfer->actual_length = length;
            Finish(transfer, LIBUSB_TRANSFER_COMPLETED);
        } else {
            device.inFlight[endpoint].push_back(transfer);
        }
        return LIBUSB_SUCCESS;
    }
    if (transfer->length < kSetupSize)
        return LIBUSB_ERROR_INVALID_PARAM;
    const unsigned char* b = transfer->buffer;
    Setup setup;
    setup.device = device.id;
    setup.requestType = b[0];
    setup.request = b[1];
    setup.value = qFromLittleEndian<quint16>(b + 2);
    setup.index = qFromLittleEndian<quint16>(b + 4);
    setup.length = qFromLittleEndian<quint16>(b + 6);
    const bool in = setup.requestType & LIBUSB_ENDPOINT_IN;
    const int room = qMin(int(setup.length), transfer->length - kSetupSize);
    if (!in)
        setup.data = QByteArray(reinterpret_cast<const char*>(b + kSetupSize), room);
    theSetups.append(setup);
    std::optional<Answer> responded;
    if (device.responder) {
        UsbResponder::Output output;
        responded = device.responder->control(setup, output);
        for (const UsbResponder::Output::Packet& packet : output.packets)
            Deliver(device, packet.endpoint, packet.bytes);
    }
    const Answer reply = responded ? *responded : ControlAnswer(device, setup);
    if (reply.pending) {
        device.pendingControls.push_back(transfer);
        if (reply.ignoresCancel)
            device.deafToCancel.insert(transfer);
        return LIBUSB_SUCCESS;
    }
    transfer->actual_length = 0;
    if (reply.status == LIBUSB_TRANSFER_COMPLETED) {
        if (in) {
            const int length = qMin(reply.data.size(), room);
            std::memcpy(transfer->buffer + kSetupSize, reply.data.constData(), size_t(length));
            transfer->actual_length = length;
        } else {
            transfer->actual_length = room;
        }
    }
    Finish(transfer, reply.status);
    return LIBUSB_SUCCESS;
}

int FakeUsbBackend::cancelTransfer(libusb_transfer* transfer)
{
    std::lock_guard<std::mutex> lock(theMutex);
    for (FakeDevice& device : theDevices) {
        for (auto& [endpoint, queue] : device.inFlight) {
            for (auto it = queue.begin(); it != queue.end(); ++it) {
                if (*it == transfer) {
                    queue.erase(it);
                    Finish(transfer, LIBUSB_TRANSFER_CANCELLED);
                    return LIBUSB_SUCCESS;
                }
            }
        }
        for (auto it = device.pendingControls.begin(); it != device.pendingControls.end(); ++it) {
            if (*it == transfer) {
                if (device.deafToCancel.count(transfer))
                    return LIBUSB_SUCCESS;
                device.pendingControls.erase(it);
                Finish(transfer, LIBUSB_TRANSFER_CANCELLED);
                return LIBUSB_SUCCESS;
            }
        }
    }
    return LIBUSB_ERROR_NOT_FOUND;
}

int FakeUsbBackend::handleEventsTimeout(timeval* timeout)
{
    return HandleEvents(timeout, nullptr);
}

int FakeUsbBackend::handleEventsTimeoutCompleted(timeval* timeout, int* completed)
{
    return HandleEvents(timeout, completed);
}

// One thread at a time runs the completions that are ready; a thread that waits for its own
// transfer sees it completed by another thread's round.
int FakeUsbBackend::HandleEvents(timeval* timeout, int* completed)
{
    const auto wait = timeout ? std::chrono::microseconds(qint64(timeout->tv_sec) * 1000000 + timeout->tv_usec)
                              : std::chrono::microseconds(1000000);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::unique_lock<std::mutex> lock(theMutex);
    for (;;) {
        // Set by a completion that another thread's round runs outside this lock.
        if (completed && __atomic_load_n(completed, __ATOMIC_ACQUIRE))
            return LIBUSB_SUCCESS;
        if (!theHandling && !theReady.empty()) {
            std::deque<libusb_transfer*> round;
            round.swap(theReady);
            theHandling = true;
            lock.unlock();
            for (libusb_transfer* transfer : round)
                transfer->callback(transfer);
            lock.lock();
            theHandling = false;
            theChange.notify_all();
            return LIBUSB_SUCCESS;
        }
        if (theChange.wait_until(lock, deadline) == std::cv_status::timeout)
            return LIBUSB_SUCCESS;
    }
}

QList<SystemUsbDevice> FakeUsbBackend::systemDevices()
{
    std::lock_guard<std::mutex> lock(theMutex);
    if (Fail("systemDevices"))
        throw std::runtime_error("the system's device list cannot be read");
    QList<SystemUsbDevice> devices;
    for (const FakeDevice& device : theDevices) {
        if (device.plugged)
            devices.append({device.plan.vendorId, device.plan.productId, device.plan.bus, device.address});
    }
    return devices;
}
