#include "vorn/usb/usbreader.h"

#include "vorn/dataevent.h"
#include "vorn/settings.h"
#include "vorn/usb/usbbackend.h"
#include "vorn/usb/usbkeys.h"
#include "vorn/usb/vorn_libusb.h"

#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evksql.h"
#include "evk/evkcommon/tsanannotations.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <map>
#include <set>

namespace {
// Every submitted reader transfer that has not ended, by device handle. Completion handlers
// change it; the detach and the enumeration's removal step cancel from it on other threads.
QMutex theTransfersMutex;
std::map<libusb_device_handle*, std::set<libusb_transfer*>> theActiveTransfers;
}

VORN_libusb_Reader::VORN_libusb_Reader() = default;

VORN_libusb_Reader::~VORN_libusb_Reader() = default;

QString VORN_libusb_Reader::Describe() const
{
    return QStringLiteral("VID 0x") + UsbKeys::Hex(vid) + QStringLiteral(" PID 0x") + UsbKeys::Hex(pid) + QStringLiteral(" EP 0x")
           + UsbKeys::Hex(endpointAddress);
}

void VORN_libusb_Reader::Start()
{
    EVKLog(EVKLog::Dbg) << "Read starts for " << Describe() << " @" << location;
    UsbBackend& usb = VORN_libusb::Backend();
    buffers.assign(concurrentTransfers ? concurrentTransfers : 1, std::vector<unsigned char>(size_t(qMax(packetSize, 0)), 0));
    // A device closed before this reader got going has released its handle.
    if (VORN_libusb::ValidateHandle(handle)) {
        usb.clearHalt(handle, static_cast<unsigned char>(endpointAddress));
        const libusb_transfer_cb_fn handler = !isBulk && !readErrorDisposition.isEmpty() ? &callback_new : &callback;
        for (std::vector<unsigned char>& buffer : buffers) {
            libusb_transfer* transfer = usb.allocTransfer(0);
            if (!transfer)
                break;
            const unsigned char endpoint = static_cast<unsigned char>(endpointAddress);
            if (isBulk)
                libusb_fill_bulk_transfer(transfer, handle, endpoint, buffer.data(), packetSize, handler, this,
                                          unsigned(timeoutMs));
            else
                libusb_fill_interrupt_transfer(transfer, handle, endpoint, buffer.data(), packetSize, handler, this,
                                               unsigned(timeoutMs));
            {
                QMutexLocker lock(&theTransfersMutex);
                theActiveTransfers[handle].insert(transfer);
                ++inFlight;
            }
            const int result = usb.submitTransfer(transfer);
            if (result < 0) {
                EVKLog(EVKLog::Err) << "USB error: (submit transfer) " << UsbBackend::errorText(result);
                EndTransfer(transfer, "USB: (submit failed closing device) ", false);
            }
        }
    }
    bool finishNow = false;
    {
        QMutexLocker lock(&theTransfersMutex);
        if (inFlight == 0 && !finished)
            finished = finishNow = true;
    }
    if (finishNow) {
        ReleaseOwnReference();
        EVK_HAPPENS_BEFORE(this);
        emit sigFinished();
    }
}

void VORN_libusb_Reader::callback(libusb_transfer* transfer)
{
    static_cast<VORN_libusb_Reader*>(transfer->user_data)->Completed(transfer, true);
}

void VORN_libusb_Reader::callback_new(libusb_transfer* transfer)
{
    static_cast<VORN_libusb_Reader*>(transfer->user_data)->Completed(transfer, false);
}

// Runs inside libusb's event handling: nothing may be thrown out of it.
void VORN_libusb_Reader::Completed(libusb_transfer* transfer, bool deliver)
{
    try {
        switch (transfer->status) {
        case LIBUSB_TRANSFER_COMPLETED:
            if (deliver)
                ReadEpilog(qMin(transfer->actual_length, transfer->length), transfer->buffer);
            if (!Resubmit(transfer))
                HandleTransferError(transfer, "USB: (resubmit failed closing device) ");
            break;
        case LIBUSB_TRANSFER_NO_DEVICE:
            EVKLog(EVKLog::Dbg) << "Disconnect notification for " << Describe() << " @" << location;
            HandleTransferError(transfer, nullptr);
            break;
        case LIBUSB_TRANSFER_ERROR:
            EVKLog(EVKLog::Always) << "USB: (LIBUSB_TRANSFER_ERROR) ";
            HandleTransferError(transfer, "USB: (LIBUSB_TRANSFER_ERROR closing device) ");
            break;
        case LIBUSB_TRANSFER_STALL:
            EVKLog(EVKLog::Always) << "USB: (LIBUSB_TRANSFER_STALL) ";
            HandleTransferError(transfer, "USB: (LIBUSB_TRANSFER_STALL closing device) ");
            break;
        case LIBUSB_TRANSFER_TIMED_OUT:
            EVKLog(EVKLog::Always) << "USB: (LIBUSB_TRANSFER_TIMED_OUT) ";
            HandleTransferError(transfer, "USB: (LIBUSB_TRANSFER_TIMED_OUT closing device) ");
            break;
        case LIBUSB_TRANSFER_CANCELLED:
            EVKLog(EVKLog::Always) << "USB: (LIBUSB_TRANSFER_CANCELLED) ";
            EndTransfer(transfer, "USB: (LIBUSB_TRANSFER_CANCELLED closing device) ", false);
            break;
        default:
            // An overflow: the data are not delivered, the transfer goes on.
            if (!Resubmit(transfer))
                HandleTransferError(transfer, "USB: (resubmit failed closing device) ");
            break;
        }
    } catch (const EVKError& error) {
        EVKLog(EVKLog::Err) << "USB: completion of " << Describe() << " failed: " << QString(error);
    } catch (...) {
        EVKLog(EVKLog::Err) << "USB: completion of " << Describe() << " failed";
    }
}

bool VORN_libusb_Reader::Resubmit(libusb_transfer* transfer)
{
    const int result = VORN_libusb::Backend().submitTransfer(transfer);
    if (result < 0)
        EVKLog(EVKLog::Err) << "USB error: (resubmit transfer) " << UsbBackend::errorText(result);
    return result >= 0;
}

void VORN_libusb_Reader::HandleTransferError(libusb_transfer* transfer, const char* closingText)
{
    EndTransfer(transfer, closingText, true);
}

void VORN_libusb_Reader::EndTransfer(libusb_transfer* transfer, const char* closingText, bool cancelOthers)
{
    UsbBackend& usb = VORN_libusb::Backend();
    bool deviceDone = false;
    bool readerDone = false;
    {
        QMutexLocker lock(&theTransfersMutex);
        const auto found = theActiveTransfers.find(handle);
        if (found != theActiveTransfers.end()) {
            found->second.erase(transfer);
            // The others come back through their handlers as cancelled.
            if (cancelOthers) {
                for (libusb_transfer* other : found->second)
                    usb.cancelTransfer(other);
            }
            if (found->second.empty()) {
                theActiveTransfers.erase(found);
                deviceDone = true;
            }
        }
        --inFlight;
        if (inFlight == 0 && !finished)
            finished = readerDone = true;
    }
    usb.freeTransfer(transfer);
    if (deviceDone)
        CloseDevice(closingText);
    else if (readerDone)
        ReleaseOwnReference();
    if (readerDone) {
        EVK_HAPPENS_BEFORE(this);
        emit sigFinished();
    }
}

void VORN_libusb_Reader::CloseDevice(const char* closingText)
{
    if (closingText)
        EVKLog(EVKLog::Always) << closingText;
    transport->Output().DeviceStatus(gNotificationPrefix + tr(" disconnected"), 0);
    EVKLog(EVKLog::Dbg) << "VORN device disconnected";
    // Every reader's reference goes at once: the device has no transfers left.
    VORN_libusb::DereferenceHandle(handle, __LINE__, true);
}

void VORN_libusb_Reader::ReleaseOwnReference()
{
    if (VORN_libusb::ValidateHandle(handle))
        VORN_libusb::DereferenceHandle(handle, __LINE__, false);
}

void VORN_libusb_Reader::ReadEpilog(int length, const unsigned char* bytes)
{
    if (EVKLog::Options() & EVKLog::DebugHigh)
        EVKLog(EVKLog::Dbg) << "Read " << length << " bytes for  " << Describe() << " if 0x" << UsbKeys::Hex(interfaceNumber);
    if (length <= 0)
        return;
    try {
        DoHIDReportDescriptorSelectionRule(length);
    } catch (const EVKError& error) {
        // The packet still goes out, and the rule is not tried again with every packet.
        EVKLog(EVKLog::Err) << "DoHIDReportDescriptorSelectionRule failed: " << QString(error);
        selectionRule.clear();
    }
    auto* event = new DataEvent(controllerId, bindKey, location, reinterpret_cast<const char*>(bytes), length,
                                interfaceNumber, endpointAddress);
    EVK_HAPPENS_BEFORE(event);
    QCoreApplication::postEvent(transport, event);
}

// The rule picks the controller's override descriptor by the length of the first packet:
// "len=64,a;len=18,b". It is applied once, to the first packet after a connection exists.
void VORN_libusb_Reader::DoHIDReportDescriptorSelectionRule(int length)
{
    if (selectionRule.isEmpty())
        return;
    EVKLog(EVKLog::Dbg) << "DoHIDReportDescriptorSelectionRule() len=" << length;
    EVKLog(EVKLog::Dbg) << "theHIDReportDescriptorSelectionRule " << selectionRule;
    const QStringList rules = selectionRule.split(QLatin1Char(';'));
    EVKLog(EVKLog::Dbg) << "nRules " << rules.size();

    EVKSql sql(EVKNODE(0, QString()));
    const QString selected =
        Settings::GetControllerSetting(sql, controllerId, QStringLiteral("hid.report_descriptor.selected"));
    qlonglong connection = 0;
    if (!EVKSql::ParseId(connectionId, connection) || connection == 0) {
        EVKLog(EVKLog::Err) << "No connection id";
        return;
    }
    for (const QString& rule : rules) {
        EVKLog(EVKLog::Dbg) << "rule " << rule;
        const QStringList fields = rule.split(QLatin1Char(','));
        if (!rule.startsWith(QLatin1String("len=")) || fields.size() < 2 || fields.first().mid(4).toInt() != length)
            continue;
        const QString name = fields.at(1).trimmed();
        if (name != selected) {
            EVKLog(EVKLog::Dbg) << "DoHIDReportDescriptorSelectionRule initiated change of hidrd";
            const qlonglong controller = controllerId.toLongLong();
            sql._SQL() << "delete from vorn_setting where name = 'hid.report_descriptor.selected' and id_vorn_connection = "
                       << connection;
            sql.DatabaseRequest(EVKSql::eBeginTransaction);
            sql._SQL() << "delete from vorn_setting where name = 'hid.report_descriptor.selected' and id_vorn_controller = "
                       << controller;
            sql.DatabaseRequest(EVKSql::eInTransaction);
            sql._SQL() << "insert into vorn_setting (name, id_vorn_controller, id_vorn_connection, value, is_int, "
                          "is_connection_specific) values ('hid.report_descriptor.selected', "
                       << controller << ", NULL, " << EVKSql::Quote(name) << ", 0, 0)";
            sql.DatabaseRequest(EVKSql::eCommitTransaction);
            theMakeStale = true;
            const QByteArray descriptor = HidDescriptorStore::GetSettingsHIDRD(controllerId);
            HIDParser2 parser(interfaceNumber, descriptor);
            HidDescriptorStore& store = transport->Output().Descriptors();
            parser.maxContacts = store.GetHIDParser(bindKey, interfaceNumber).maxContacts;
            store.SetHIDReportDescriptor(bindKey, interfaceNumber, descriptor, parser);
        }
        break;
    }
    selectionRule.clear();
}

void VORN_libusb_Reader::CancelAllTransfers()
{
    UsbBackend& usb = VORN_libusb::Backend();
    QMutexLocker lock(&theTransfersMutex);
    for (const auto& entry : theActiveTransfers) {
        for (libusb_transfer* transfer : entry.second)
            usb.cancelTransfer(transfer);
    }
}

void VORN_libusb_Reader::CancelTransfersOf(libusb_device_handle* handle)
{
    UsbBackend& usb = VORN_libusb::Backend();
    QMutexLocker lock(&theTransfersMutex);
    const auto found = theActiveTransfers.find(handle);
    if (found == theActiveTransfers.end())
        return;
    for (libusb_transfer* transfer : found->second)
        usb.cancelTransfer(transfer);
}

size_t VORN_libusb_Reader::ActiveTransferCount()
{
    QMutexLocker lock(&theTransfersMutex);
    size_t count = 0;
    for (const auto& entry : theActiveTransfers)
        count += entry.second.size();
    return count;
}
