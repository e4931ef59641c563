#pragma once

// The program hooks of a test process, with switches the tests set. Link vorn_test_support and
// the framework calls these instead of the defaults.

#include <QObject>

#include <functional>

struct TestHooks
{
    // What CreateMainObject returns; a plain QObject when unset.
    static std::function<QObject*(bool secondary)> createMainObject;
    static bool appCreatedResult;        // EVKAppCreatedCallback's answer
    static bool useExtendedComputerKey;  // EVKUseExtendedComputerKey's answer
    static int createMainObjectCalls;
    static int appCreatedCalls;
    static int listeningCalls;

    // Back to the defaults above.
    static void reset();
};
