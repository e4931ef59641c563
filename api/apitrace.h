#pragma once

// One trace line of the exported functions, in the framework log's debug category (0x08, the
// switch of HXApiEnableApiTrace) or its trace category (0x10). Pieces join without a separator.
// Before the framework has started there is no log, and lines go nowhere.

#include "evk/evkcommon/evklog.h"

#include <optional>

class ApiTrace
{
public:
    enum : int { kDebug = 0x08, kTrace = 0x10 };

    explicit ApiTrace(int flags = kDebug);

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
