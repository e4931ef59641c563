#pragma once

#include <atomic>

// Holds the process-wide implementation of one platform service: the system one,
// or a fake that a test put in its place. Each service's .cpp instantiates it once,
// so the daemon and the library each keep a single copy.
template <class Service>
class PlatformService
{
public:
    static Service& get()
    {
        Service* fake = override().load();
        return fake ? *fake : system();
    }

    // A null fake restores the system implementation. The caller keeps ownership.
    static void set(Service* fake) { override().store(fake); }

private:
    static Service& system()
    {
        static Service instance;
        return instance;
    }

    static std::atomic<Service*>& override()
    {
        static std::atomic<Service*> fake{nullptr};
        return fake;
    }
};
