// The toolbars of a connection: a touch that starts in an enabled toolbar area gives API
// clients a toolbar record at its touch-down and one at its lift, and nothing else on the way.

#include "vorn/connection.h"

#include "vorn/pipeline/pipelineoutput.h"
#include "vorn/pipeline/toolbararea.h"

#include <cstring>

namespace {
_PointerEvent ToolbarRecord(const QString& connectionId, const DataEvent& event, const ToolbarHit& hit, bool touching,
                            bool postsToSystem)
{
    _PointerEvent record;
    std::memset(&record, 0, sizeof record);
    record.hDevice = static_cast<quint8>(connectionId.toInt());
    record.stylus = static_cast<quint8>(event.stylus);
    record.type = _EventTypeToolbar;
    record.mousePortOff = postsToSystem ? 0 : 1;
    record.deviceReport = 1;
    record.sourceInterface = static_cast<quint8>(event.interfaceNumber);
    record.sourceEndpoint = static_cast<quint8>(event.endpoint);
    record.sourceReport = static_cast<quint8>(event.reportId);
    record._pe._toolbarEvent.id = qint16(hit.index);
    record._pe._toolbarEvent.row = qint16(hit.row);
    record._pe._toolbarEvent.col = qint16(hit.column);
    record._pe._toolbarEvent.touching = touching ? 1 : 0;
    return record;
}
}

bool Connection::ProcessToolbar(DataEvent& event, bool postsToSystem)
{
    const bool down = event.tipNow && !event.tipBefore;
    const bool lift = !event.tipNow && event.tipBefore;
    const ToolbarHit hit = cache.toolbars.empty()
                               ? ToolbarHit()
                               : HitTestToolbars(cache.toolbars, qint32(event.calX), qint32(event.calY), event.rawX, event.rawY);
    if (down && hit.IsHit()) {
        PipelineOutput::Instance().PostEvent(ToolbarRecord(connectionId, event, hit, true, postsToSystem));
        styliiActiveInToolbar.insert(event.stylus);
        return true;
    }
    const auto held = styliiActiveInToolbar.find(event.stylus);
    if (held == styliiActiveInToolbar.end())
        return false;
    if (down || !lift)
        return true;
    // The lift carries where it happened: -1 outside every toolbar.
    PipelineOutput::Instance().PostEvent(ToolbarRecord(connectionId, event, hit, false, postsToSystem));
    styliiActiveInToolbar.erase(held);
    return true;
}
