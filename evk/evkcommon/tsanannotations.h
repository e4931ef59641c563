#pragma once

// Orderings that Qt gives but ThreadSanitizer cannot see, because the Qt it runs with is not
// instrumented: a posted event's delivery, a thread's end before QThread::wait returns. They
// tell the sanitizer what the code already relies on; in other builds they are nothing.

#if defined(__SANITIZE_THREAD__)
#define EVK_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define EVK_TSAN 1
#endif
#endif

#if defined(EVK_TSAN)
#include <sanitizer/tsan_interface.h>
// What this thread did before is visible to the thread that passes EVK_HAPPENS_AFTER(p).
#define EVK_HAPPENS_BEFORE(p) __tsan_release(const_cast<void*>(static_cast<const void*>(p)))
#define EVK_HAPPENS_AFTER(p) __tsan_acquire(const_cast<void*>(static_cast<const void*>(p)))
#else
#define EVK_HAPPENS_BEFORE(p) ((void)0)
#define EVK_HAPPENS_AFTER(p) ((void)0)
#endif
