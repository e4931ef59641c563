#include "vorn/pipeline/pipelineoutput.h"

#include "vorn/clientevents.h"

namespace {
class ClientEventsOutput : public PipelineOutput
{
public:
    void PostEvent(const _PointerEvent& record) override { ClientEvents::PostEvent(record); }
    void PostConfiguration(quint16 subKind) override { ClientEvents::PostConfiguration(subKind); }
    void PostDeviceStatusMessage(const QString& text, int level) override
    {
        ClientEvents::PostDeviceStatusMessage(text, level);
    }
    bool IsMousePortInterfaceEnabled() override { return ClientEvents::IsMousePortInterfaceEnabled(); }
    bool IsCalibrateRunning() override { return ClientEvents::IsCalibrateRunning(); }
    bool AnyConnected() override { return ClientEvents::AnyConnected(); }
};

ClientEventsOutput theClientEvents;
PipelineOutput* theOutput = nullptr;
}

PipelineOutput& PipelineOutput::Instance()
{
    return theOutput ? *theOutput : theClientEvents;
}

void PipelineOutput::SetInstance(PipelineOutput* output)
{
    theOutput = output;
}
