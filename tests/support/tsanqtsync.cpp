// ThreadSanitizer builds only. Debian's Qt is not built with the sanitizer, so it cannot see the
// order that Qt's mutexes and wait conditions give: every access guarded by a QMutex whose lock
// waited inside Qt would read as a race. These definitions take the place of Qt's exported lock,
// unlock, wait and wake functions for the code of the program they are linked into, call Qt's own
// and tell the sanitizer what they order. Nothing else changes.

#include <QMutex>
#include <QWaitCondition>

#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>

namespace {
template <class F>
F real(const char* symbol)
{
    static_assert(sizeof(F) == sizeof(void*), "a plain function pointer");
    void* found = dlsym(RTLD_NEXT, symbol);
    if (!found)
        abort();
    F function;
    __builtin_memcpy(&function, &found, sizeof function);
    return function;
}

// Qt's own functions, found once.
struct Real
{
    void (*basicLock)(QBasicMutex*) = real<void (*)(QBasicMutex*)>("_ZN11QBasicMutex12lockInternalEv");
    bool (*basicLockFor)(QBasicMutex*, int) = real<bool (*)(QBasicMutex*, int)>("_ZN11QBasicMutex12lockInternalEi");
    void (*basicUnlock)(QBasicMutex*) = real<void (*)(QBasicMutex*)>("_ZN11QBasicMutex14unlockInternalEv");
    void (*lock)(QMutex*) = real<void (*)(QMutex*)>("_ZN6QMutex4lockEv");
    bool (*tryLock)(QMutex*, int) = real<bool (*)(QMutex*, int)>("_ZN6QMutex7tryLockEi");
    void (*unlock)(QMutex*) = real<void (*)(QMutex*)>("_ZN6QMutex6unlockEv");
    bool (*waitUntil)(QWaitCondition*, QMutex*, QDeadlineTimer) =
        real<bool (*)(QWaitCondition*, QMutex*, QDeadlineTimer)>("_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    bool (*waitFor)(QWaitCondition*, QMutex*, unsigned long) =
        real<bool (*)(QWaitCondition*, QMutex*, unsigned long)>("_ZN14QWaitCondition4waitEP6QMutexm");
    void (*wakeOne)(QWaitCondition*) = real<void (*)(QWaitCondition*)>("_ZN14QWaitCondition7wakeOneEv");
    void (*wakeAll)(QWaitCondition*) = real<void (*)(QWaitCondition*)>("_ZN14QWaitCondition7wakeAllEv");
};

const Real& qt()
{
    static const Real functions;
    return functions;
}
}

void QBasicMutex::lockInternal() QT_MUTEX_LOCK_NOEXCEPT
{
    qt().basicLock(this);
    __tsan_acquire(this);
}

bool QBasicMutex::lockInternal(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    const bool locked = qt().basicLockFor(this, timeout);
    if (locked)
        __tsan_acquire(this);
    return locked;
}

void QBasicMutex::unlockInternal() noexcept
{
    __tsan_release(this);
    qt().basicUnlock(this);
}

void QMutex::lock() QT_MUTEX_LOCK_NOEXCEPT
{
    qt().lock(this);
    __tsan_acquire(this);
}

bool QMutex::tryLock(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    const bool locked = qt().tryLock(this, timeout);
    if (locked)
        __tsan_acquire(this);
    return locked;
}

void QMutex::unlock() noexcept
{
    __tsan_release(this);
    qt().unlock(this);
}

// A wait gives up the mutex and takes it again; a wake orders what came before it.
bool QWaitCondition::wait(QMutex* lockedMutex, QDeadlineTimer deadline)
{
    __tsan_release(lockedMutex);
    const bool woken = qt().waitUntil(this, lockedMutex, deadline);
    __tsan_acquire(this);
    __tsan_acquire(lockedMutex);
    return woken;
}

bool QWaitCondition::wait(QMutex* lockedMutex, unsigned long time)
{
    __tsan_release(lockedMutex);
    const bool woken = qt().waitFor(this, lockedMutex, time);
    __tsan_acquire(this);
    __tsan_acquire(lockedMutex);
    return woken;
}

void QWaitCondition::wakeOne()
{
    __tsan_release(this);
    qt().wakeOne(this);
}

void QWaitCondition::wakeAll()
{
    __tsan_release(this);
    qt().wakeAll(this);
}
