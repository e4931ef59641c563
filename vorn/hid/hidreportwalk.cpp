#include "vorn/hid/hidreportwalk.h"

#include "vorn/hid/hiditem.h"

namespace {

// Main item tags.
constexpr int kInput = 8;
constexpr int kFeature = 11;
constexpr int kCollection = 10;
constexpr int kEndCollection = 12;

// Global item tags.
constexpr int kUsagePage = 0;
constexpr int kLogicalMinimum = 1;
constexpr int kLogicalMaximum = 2;
constexpr int kReportSize = 7;
constexpr int kReportId = 8;
constexpr int kReportCount = 9;

// Local item tag.
constexpr int kUsage = 0;

// Collection types that start a new report layout.
constexpr quint8 kApplication = 1;
constexpr quint8 kUsageSwitch = 5;

constexpr quint8 kGenericDesktop = 0x01;
constexpr quint8 kButton = 0x09;
constexpr quint8 kDigitizer = 0x0D;

constexpr qint64 kMaxReportBits = qint64(HIDParser2::kMaxReportLength) * 8;

// Bit 0 of an Input or Feature item's data: a constant field, that is padding.
bool IsConstant(const hidItem &item)
{
    return (item.value & 1) != 0;
}

} // namespace

HIDReportWalk::HIDReportWalk(QMap<int, HIDParser2::hidmetrics> *metrics)
    : theMetrics(metrics)
{
}

bool HIDReportWalk::Parse(const QByteArray &descriptor)
{
    int offset = 0;
    while (offset < descriptor.size()) {
        hidItem item;
        if (!hidItem::Read(descriptor, offset, &item)) {
            item.offset = offset;
            return Reject(item, QStringLiteral("the item runs past the end of the descriptor (%1 bytes)")
                                    .arg(descriptor.size()));
        }
        if (!item.isLong && !PrintItem(item))
            return false;
        offset += item.length;
    }
    return true;
}

bool HIDReportWalk::PrintItem(const hidItem &item)
{
    switch (item.type) {
    case hidItem::Main:
        switch (item.tag) {
        case kInput:
            return ProcessIO(false, IsConstant(item), item);
        case kFeature:
            (*theMetrics)[reg.reportId].reportKind.clear();
            theReportBitPosition = 8;
            return ProcessIO(true, IsConstant(item), item);
        case kCollection:
            return Collection(item);
        case kEndCollection:
            EndCollection();
            return true;
        default:
            return true;   // Output and reserved tags describe nothing we measure
        }
    case hidItem::Global:
        return Global(item);
    case hidItem::Local:
        if (item.tag == kUsage)
            Usage(item.value);
        return true;
    default:
        return true;
    }
}

bool HIDReportWalk::Global(const hidItem &item)
{
    switch (item.tag) {
    case kUsagePage:
        reg.usagePage = item.dataSize == 2 ? item.value : (item.value & 0xFF);
        return true;
    case kLogicalMinimum:
        reg.logicalMinimum = item.value;
        return true;
    case kLogicalMaximum:
        reg.logicalMaximum = item.value;
        return true;
    case kReportSize:
        reg.reportSize = item.value;
        return true;
    case kReportCount:
        reg.reportCount = item.value;
        return true;
    case kReportId:
        return ReportId(item);
    default:
        return true;   // Push and Pop restore nothing here; units and limits do not matter
    }
}

void HIDReportWalk::Usage(qint32 value)
{
    // An extended usage's page in the high bytes is not looked at.
    reg.usage = static_cast<quint8>(value & 0xFF);
    const UsageEntry entry = CurrentUsage();
    theUsageQueue.push_back(entry);
    // Once a feature usage is pending, later usages of the same report do not change the
    // contact kind: they belong to that feature report.
    if (!reg.pendingFeatureUsage.IsEmpty() && !reportIdChanged)
        return;
    reg.pendingFeatureUsage = UsageEntry();
    reportIdChanged = false;
    if (entry.Is(kGenericDesktop, 0x02)) {
        nextCollectionIsContact = true;
        reg.contactKind = entry;
    } else if (entry.Is(kGenericDesktop, 0x01) || entry.Is(kDigitizer, 0x22)) {
        nextCollectionIsContact = true;
        reg.contactKind = UsageEntry{kDigitizer, 0x04};
    } else if (entry.Is(kDigitizer, 0x02) || entry.Is(kDigitizer, 0x04)) {
        nextCollectionIsContact = true;
        reg.contactKind = entry;
    } else if (entry.Is(kDigitizer, 0x23) || entry.Is(kDigitizer, 0x52) || entry.Is(kDigitizer, 0x55)) {
        reg.pendingFeatureUsage = entry;
    }
}

bool HIDReportWalk::Collection(const hidItem &item)
{
    if (theCollectionDepth >= HIDParser2::kMaxCollectionDepth)
        return Reject(item, QStringLiteral("collections are nested deeper than %1")
                                .arg(HIDParser2::kMaxCollectionDepth));
    const quint8 type = static_cast<quint8>(item.value & 0xFF);
    recordedContactForCollection = false;
    if (theCollectionDepth == 0)
        theApplication = CurrentUsage();
    if (type == kApplication || type == kUsageSwitch) {
        contactStart = -1;
        contactEnd = -1;
        reg.reportId = 0;
        theReportBitPosition = 0;
    } else {
        if (nextCollectionIsContact && contactStart == -1) {
            contactCollectionIndex = theCollectionDepth;
            contactStart = theReportBitPosition;
            nContacts = 0;
        }
        nextCollectionIsContact = false;
    }
    ++theCollectionDepth;
    return true;
}

void HIDReportWalk::EndCollection()
{
    // An End Collection with nothing open is ignored.
    if (theCollectionDepth == 0)
        return;
    --theCollectionDepth;
    // A feature usage belongs to the top-level collection it came in. Left pending, it would
    // hide the Mouse or Pen usage of the next application collection, whose Report ID often
    // comes only after its contact collection opened.
    if (theCollectionDepth == 0)
        reg.pendingFeatureUsage = UsageEntry();
    if (contactStart >= 0 && contactEnd == -1 && theCollectionDepth == contactCollectionIndex)
        contactEnd = theReportBitPosition;
}

bool HIDReportWalk::ReportId(const hidItem &item)
{
    reportIdChanged = true;
    theReportBitPosition = 0;
    contactBitPosition = 0;
    reg.reportId = item.value & 0xFF;
    // The id byte is a field of its own report, except in a Device Settings collection,
    // whose feature report measures from its own fixed start.
    if (theUsageQueue.empty() || !theUsageQueue.front().Is(kDigitizer, 0x23)) {
        const Registers saved = reg;
        reg.reportSize = 8;
        reg.reportCount = 1;
        const bool measured = ProcessIO(false, false, item);
        reg = saved;
        if (!measured)
            return false;
    }
    // A contact collection that opened before the id starts after the id byte.
    const UsageEntry last = CurrentUsage();
    const bool contactUsage = last.Is(kGenericDesktop, 0x01) || last.Is(kDigitizer, 0x20)
                              || last.Is(kDigitizer, 0x22);
    if (contactUsage && contactStart == 0) {
        contactStart = theReportBitPosition;
        contactBitPosition = 0;
        nContacts = 0;
    }
    return true;
}

bool HIDReportWalk::ProcessIO(bool feature, bool padding, const hidItem &item)
{
    if (!CheckFields(item))
        return false;
    HIDParser2::hidmetrics &record = (*theMetrics)[reg.reportId];
    const UsageEntry pending = reg.pendingFeatureUsage;
    const bool deviceFeature = pending.page == kDigitizer
                               && (pending.usage == 0x23 || pending.usage == 0x52 || pending.usage == 0x55);
    if (!feature) {
        record.reportKind = QStringLiteral("input");
        record.applicationPage = theApplication.page;
        record.applicationUsage = theApplication.usage;
    } else if (pending.Is(kDigitizer, 0x55)) {
        record.reportKind = QStringLiteral("maxcontacts");
        record.hasMaxContacts = 1;
    } else if (pending.Is(kDigitizer, 0x52) || pending.Is(kDigitizer, 0x23)) {
        record.reportKind = QStringLiteral("devicemode");
    }
    record.reportId = reg.reportId;
    record.collectionPage = reg.contactKind.page;
    record.collectionUsage = reg.contactKind.usage;
    if (contactStart >= 0)
        record.contactStartPosition = contactStart;

    FitUsageQueue();
    // Other feature reports are measured as if they took no room.
    const bool advances = !feature || deviceFeature;
    for (const UsageEntry &entry : theUsageQueue) {
        // Padding repeats the last usage; measured, it would move the Contact Identifier
        // (the last one wins) onto filler bits.
        if (!padding)
            MeasureField(record, entry);
        if (advances) {
            if (InsideContact())
                contactBitPosition += reg.reportSize;
            theReportBitPosition += reg.reportSize;
        }
    }
    theUsageQueue.clear();
    RecordLengths(record);
    return true;
}

bool HIDReportWalk::CheckFields(const hidItem &item)
{
    // Size and count are read as unsigned: a negative 4-byte value is a huge one.
    const quint32 size = static_cast<quint32>(reg.reportSize);
    const quint32 count = static_cast<quint32>(reg.reportCount);
    if (size > quint32(HIDParser2::kMaxReportSize))
        return Reject(item, QStringLiteral("report size %1 is over %2 bits")
                                .arg(size).arg(HIDParser2::kMaxReportSize));
    if (count > quint32(HIDParser2::kMaxReportCount))
        return Reject(item, QStringLiteral("report count %1 is over %2 fields")
                                .arg(count).arg(HIDParser2::kMaxReportCount));
    const qint64 bits = qint64(size) * count;
    const bool tooLong = theReportBitPosition + bits > kMaxReportBits
                         || (InsideContact() && contactBitPosition + bits > kMaxReportBits);
    if (tooLong)
        return Reject(item, QStringLiteral("report %1 grows past %2 bytes")
                                .arg(reg.reportId).arg(HIDParser2::kMaxReportLength));
    return true;
}

void HIDReportWalk::FitUsageQueue()
{
    // One entry per field. Missing entries repeat the last usage at the front; surplus ones,
    // such as usages that came before a Collection item, drop off the front.
    const UsageEntry current = CurrentUsage();
    if (!theUsageQueue.empty())
        theUsageQueue.back() = current;
    const size_t count = static_cast<quint32>(reg.reportCount);
    while (theUsageQueue.size() < count)
        theUsageQueue.push_front(theUsageQueue.empty() ? current : theUsageQueue.back());
    while (theUsageQueue.size() > count)
        theUsageQueue.pop_front();
}

void HIDReportWalk::MeasureField(HIDParser2::hidmetrics &record, const UsageEntry &entry)
{
    if ((entry.page == kButton || entry.Is(kDigitizer, 0x42)) && !recordedContactForCollection) {
        ++nContacts;
        recordedContactForCollection = true;
    }
    if (InsideContact())
        MeasureInsideContact(record, entry);
    // These three are measured from the start of the report, inside a contact or not.
    const qint32 bit = theReportBitPosition;
    if (entry.Is(kDigitizer, 0x52))
        record.deviceModePosition = bit >= 9 ? 1 : bit / 8;
    else if (entry.Is(kDigitizer, 0x53))
        record.deviceIdentifierPosition = bit >= 17 ? 2 : bit / 8;
    else if (entry.Is(kDigitizer, 0x54) && record.contactCountPosition == -1)
        record.contactCountPosition = bit / 8;
}

void HIDReportWalk::MeasureInsideContact(HIDParser2::hidmetrics &record, const UsageEntry &entry)
{
    const qint32 p = contactBitPosition;
    const qint32 size = reg.reportSize;
    auto setOnce = [p](qint32 &position) {
        if (position == -1)
            position = p;
    };
    if (entry.page == kButton) {
        setOnce(record.tipSwitchPos);
        return;
    }
    if ((entry.Is(kDigitizer, 0x30) || entry.Is(kGenericDesktop, 0x32)) && record.zStart == -1) {
        record.zStart = p;
        record.zBits = size;
        record.maxZ = reg.logicalMaximum;
    } else if (entry.Is(kDigitizer, 0x42)) {
        if (record.tipSwitchPos == -1) {
            record.tipSwitchPos = p;
            record.reportKind = QStringLiteral("input");
        }
    } else if (entry.Is(kDigitizer, 0x51)) {
        // The last Contact Identifier of the contact wins.
        record.stylusStart = p;
        record.stylusBits = size;
        record.reportKind = QStringLiteral("input");
    } else if (entry.Is(kGenericDesktop, 0x31) && record.yStart == -1) {
        record.yStart = p;
        record.yBits = size;
        record.maxY = reg.logicalMaximum;
    } else if (entry.Is(kGenericDesktop, 0x30) && record.xStart == -1) {
        record.xStart = p;
        record.xBits = size;
        record.maxX = reg.logicalMaximum;
        record.reportKind = QStringLiteral("input");
    } else if (entry.Is(kDigitizer, 0x32)) {
        setOnce(record.inRangePos);
    } else if (entry.Is(kDigitizer, 0x3C)) {
        setOnce(record.invertSwitchPos);
    } else if (entry.Is(kDigitizer, 0x44)) {
        setOnce(record.barrelSwitchPos);
    } else if (entry.Is(kDigitizer, 0x45)) {
        setOnce(record.eraserSwitchPos);
    }
}

void HIDReportWalk::RecordLengths(HIDParser2::hidmetrics &record) const
{
    const qint32 bytes = theReportBitPosition / 8;
    if (record.reportKind == QLatin1String("maxcontacts")) {
        record.maxContactsLength = bytes;
    } else if (record.reportKind == QLatin1String("devicemode")) {
        record.deviceSettingsLength = bytes;
    } else if (record.reportKind == QLatin1String("input")) {
        record.packetLength = bytes;
        record.contactsPerReport = nContacts;
        if (contactEnd == -1)
            record.contactReportLength = (theReportBitPosition - contactStart) / 8;
    }
}

HIDReportWalk::UsageEntry HIDReportWalk::CurrentUsage() const
{
    return UsageEntry{static_cast<quint8>(reg.usagePage & 0xFF), reg.usage};
}

bool HIDReportWalk::Reject(const hidItem &item, const QString &why)
{
    theError = QStringLiteral("HID report descriptor rejected at byte %1: %2").arg(item.offset).arg(why);
    return false;
}
