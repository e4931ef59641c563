#pragma once

// Where the touch pipeline hands its records and what it asks about the API clients. The
// daemon's output is the client event service (ClientEvents); tests and benchmarks put one of
// their own in place to see the records and to answer the questions. Primary thread only.

#include "api/include/vornpointerevent.h"

#include <QString>

class PipelineOutput
{
public:
    virtual ~PipelineOutput() = default;

    // One record for every client registered for its type.
    virtual void PostEvent(const _PointerEvent& record) = 0;
    // A configuration record of that sub-kind and nothing else.
    virtual void PostConfiguration(quint16 subKind) = 0;
    virtual void PostDeviceStatusMessage(const QString& text, int level) = 0;

    // False while a registered client has switched the mouse port off.
    virtual bool IsMousePortInterfaceEnabled() = 0;
    // A registered client holds "VORN Calibrate".
    virtual bool IsCalibrateRunning() = 0;
    virtual bool AnyConnected() = 0;

    // The output in place: the client event service unless SetInstance put another there.
    static PipelineOutput& Instance();
    // Null restores the client event service; the caller keeps ownership.
    static void SetInstance(PipelineOutput* output);
};
