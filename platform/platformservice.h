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
    // Made at the first use and never destroyed: the process's end (also Qt's exit() when its X
    // connection breaks) destroys the statics while threads of the program still run, and no
    // thread or holder's end may find the service gone. What a service holds goes with the process
    // (the X server lets go of a client's grabs and XTest keys when it closes).
    static Service& system()
    {
        static Service* const instance = new Service;
        return *instance;
    }

    static std::atomic<Service*>& override()
    {
        static std::atomic<Service*> fake{nullptr};
        return fake;
    }
};
