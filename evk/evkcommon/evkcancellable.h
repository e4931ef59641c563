#pragma once

// Work that the user may cancel while the transport carries it (a request's file transfer): the
// transport checks between pieces and stops once the text is set.

#include <QString>

class EVKCancellable
{
public:
    // Empty until cancelled; then the reason.
    QString theCancelText;
};
