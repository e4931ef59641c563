#pragma once

#include <QtGlobal>

// Stops the process on a programming error of the calling program, also in release builds.
// EVK_ASSERT_AT names the check, the function and the source place that the message shows.
#define EVK_ASSERT_AT(cond, function, file, line)                                                  \
    do {                                                                                           \
        if (!(cond))                                                                               \
            qt_assert_x(function, #cond, file, line);                                              \
    } while (0)

#define EVK_ASSERT(cond) EVK_ASSERT_AT(cond, __func__, __FILE__, __LINE__)
