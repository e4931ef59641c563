#pragma once

#include <QMutex>

// The accessibility interface's trust of this process: the Linux counterpart of the process trust
// check of the Accessibility services (AXIsProcessTrustedWithOptions). Linux has no such check
// here, so the system implementation answers "not trusted". Every request that asks the user to
// grant the trust (a prompt) is counted and written to the "vorn.platform.accessibility" logging
// category at debug level.
class Accessibility
{
public:
    virtual ~Accessibility() = default;

    // Whether this process is trusted to use the accessibility interface; with prompt the user is
    // asked to grant it where the system can ask.
    virtual bool isProcessTrusted(bool prompt);

    // How many prompts were asked for since the start (or the last clearPrompts).
    int prompts() const;
    void clearPrompts();

    static Accessibility& instance();
    // Tests put a fake in place; null restores the system implementation.
    static void setInstance(Accessibility* fake);

protected:
    void recordPrompt();

private:
    mutable QMutex theMutex;
    int thePrompts = 0;
};
