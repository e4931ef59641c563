#pragma once

// One trace line of the exported functions, in the framework log's debug category (EVKLog::Dbg,
// the switch of HXApiEnableApiTrace) or its trace category (EVKLog::Trc). Pieces join without a
// separator. Before the framework has started there is no log, and lines go nowhere.

#include "evk/evkcommon/evklog.h"

#include <optional>

class ApiTrace
{
public:
    explicit ApiTrace(int flags = EVKLog::Dbg);

    template <class T>
    ApiTrace& operator<<(const T& value)
    {
        if (theLine)
            *theLine << value;
        return *this;
    }

    // Sets or clears the debug category for the whole process; before the framework's log
    // exists the switch waits for ApplyPending.
    static void Enable(bool enable);
    // Applies a switch made before the log existed; the framework start calls it.
    static void ApplyPending();

private:
    std::optional<EVKLog> theLine;
};
