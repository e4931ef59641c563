#pragma once

#include "vorn/hid/hidparser2.h"

#include <QMap>
#include <QString>
#include <deque>

struct hidItem;

// One walk over a report descriptor, item by item, that fills the per-report records of
// HIDParser2. It keeps the walk registers and the walk state only while it runs.
class HIDReportWalk
{
public:
    explicit HIDReportWalk(QMap<int, HIDParser2::hidmetrics> *metrics);

    // Walks the whole descriptor. False when it must be rejected; Error() then says why (the
    // records may hold part of the walk and are the caller's to discard).
    bool Parse(const QByteArray &descriptor);
    QString Error() const { return theError; }

private:
    // A page byte and a usage byte.
    struct UsageEntry
    {
        quint8 page = 0;
        quint8 usage = 0;
        bool Is(quint8 p, quint8 u) const { return page == p && usage == u; }
        bool IsEmpty() const { return page == 0 && usage == 0; }
    };

    // What a Report ID item saves while it measures its own id byte.
    struct Registers
    {
        int usagePage = 0;
        quint8 usage = 0;
        int reportId = 0;
        qint32 reportSize = 0;
        qint32 reportCount = 0;
        qint32 logicalMinimum = -1;
        qint32 logicalMaximum = -1;
        UsageEntry pendingFeatureUsage;  // last Device Settings, Device Mode or Contact Count Maximum
        UsageEntry contactKind;
    };

    bool PrintItem(const hidItem &item);
    bool Global(const hidItem &item);
    void Usage(qint32 value);
    bool Collection(const hidItem &item);
    void EndCollection();
    bool ReportId(const hidItem &item);
    bool ProcessIO(bool feature, bool padding, const hidItem &item);
    bool CheckFields(const hidItem &item);
    void FitUsageQueue();
    void MeasureField(HIDParser2::hidmetrics &record, const UsageEntry &entry);
    void MeasureInsideContact(HIDParser2::hidmetrics &record, const UsageEntry &entry);
    void RecordLengths(HIDParser2::hidmetrics &record) const;
    bool InsideContact() const { return contactStart >= 0 && contactEnd == -1; }
    UsageEntry CurrentUsage() const;
    bool Reject(const hidItem &item, const QString &why);

    QMap<int, HIDParser2::hidmetrics> *theMetrics;
    QString theError;

    Registers reg;
    std::deque<UsageEntry> theUsageQueue;
    int theCollectionDepth = 0;   // only the depth of the collection stack is ever used
    UsageEntry theApplication;    // the usage of the open top-level collection
    qint32 theReportBitPosition = 0;
    qint32 contactStart = -1;
    qint32 contactEnd = -1;
    int contactCollectionIndex = 0;
    qint32 contactBitPosition = 0;
    int nContacts = 0;
    bool recordedContactForCollection = false;
    bool nextCollectionIsContact = false;
    bool reportIdChanged = false;
};
