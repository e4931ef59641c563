#pragma once

// What the touch pipeline hands out, kept for a test: every record, configuration record and
// device-status message, with the answers about the API clients the test chooses. Put in place
// for a scope with ScopedPipelineOutput.

#include "vorn/pipeline/pipelineoutput.h"

#include <QList>
#include <QPair>
#include <QString>

class RecordingPipelineOutput : public PipelineOutput
{
public:
    void PostEvent(const _PointerEvent& record) override { records.append(record); }
    void PostConfiguration(quint16 subKind) override { configurations.append(subKind); }
    void PostDeviceStatusMessage(const QString& text, int level) override { statusMessages.append({text, level}); }
    bool IsMousePortInterfaceEnabled() override { return mousePortEnabled; }
    bool IsCalibrateRunning() override { return calibrating; }
    bool AnyConnected() override { return anyConnected; }

    QList<_PointerEvent> ofType(quint64 type) const
    {
        QList<_PointerEvent> found;
        for (const _PointerEvent& record : records) {
            if (record.type == type)
                found.append(record);
        }
        return found;
    }
    void clear()
    {
        records.clear();
        configurations.clear();
        statusMessages.clear();
    }

    QList<_PointerEvent> records;
    QList<quint16> configurations;
    QList<QPair<QString, int>> statusMessages;
    bool mousePortEnabled = true;
    bool calibrating = false;
    bool anyConnected = false;
};

class ScopedPipelineOutput
{
public:
    explicit ScopedPipelineOutput(PipelineOutput* output) { PipelineOutput::SetInstance(output); }
    ~ScopedPipelineOutput() { PipelineOutput::SetInstance(nullptr); }
    ScopedPipelineOutput(const ScopedPipelineOutput&) = delete;
    ScopedPipelineOutput& operator=(const ScopedPipelineOutput&) = delete;
};
