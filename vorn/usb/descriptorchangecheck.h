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
    // Whether a reset by this report of the parser's descriptor sets the default range: a report
    // of a digitiser application (touch screen, pen, ...) does; when the descriptor has none,
    // its first supported report does (a mouse-only device). A mouse report beside a touch
    // report thus never gives the range the touches are calibrated in.
    static bool GivesRange(const HIDParser2& parser, int reportId);

    // rangePending: false at the start of each rebuild; a reset by a report that does not give
    // the range sets it, so that the next report's check resets too. Database errors are thrown
    // as framework errors (the transaction is rolled back). A controller id that is not a number
    // checks nothing.
    static void Run(EVKSql& sql, const QString& controllerId, int interfaceNumber, const QString& digest,
                    const HIDParser2::hidmetrics& report, bool givesRange, bool detectChange, bool& rangePending);
};
