#pragma once

// The step of the decoding-settings rebuild that remembers each controller interface's
// descriptor digest ("hid.report_descriptor.crc.<interface>") and, when the descriptor changed
// or devices lack a calibration, resets the controller's default calibration to the report's
// logical range and removes stale device calibrations. One transaction per report.

#include "vorn/hid/hidparser2.h"

#include <QString>

class EVKSql;

class DescriptorChangeCheck
{
public:
    // mouseReport: false at the start of each rebuild; updated when a reset happens. Database
    // errors are thrown as framework errors (the transaction is rolled back). A controller id that
    // is not a number checks nothing.
    static void Run(EVKSql& sql, const QString& controllerId, int interfaceNumber, const QString& digest,
                    const HIDParser2::hidmetrics& report, bool firstOfDescriptor, bool detectChange,
                    bool& mouseReport);
};
