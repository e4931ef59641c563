#include "testhooks.h"

#include "evk/evkcommon/evkhooks.h"

std::function<QObject*(bool)> TestHooks::createMainObject;
bool TestHooks::appCreatedResult = true;
bool TestHooks::useExtendedComputerKey = true;
int TestHooks::createMainObjectCalls = 0;
int TestHooks::appCreatedCalls = 0;
int TestHooks::listeningCalls = 0;

void TestHooks::reset()
{
    createMainObject = nullptr;
    appCreatedResult = true;
    useExtendedComputerKey = true;
    createMainObjectCalls = 0;
    appCreatedCalls = 0;
    listeningCalls = 0;
}

QObject* CreateMainObject(bool secondary)
{
    ++TestHooks::createMainObjectCalls;
    return TestHooks::createMainObject ? TestHooks::createMainObject(secondary) : new QObject;
}

bool EVKAppCreatedCallback()
{
    ++TestHooks::appCreatedCalls;
    return TestHooks::appCreatedResult;
}

void EVKListeningCallback()
{
    ++TestHooks::listeningCalls;
}

bool EVKUseExtendedComputerKey()
{
    return TestHooks::useExtendedComputerKey;
}
