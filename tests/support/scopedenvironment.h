#pragma once

#include <QByteArray>

// Sets (or, with a null value, unsets) an environment variable until the object goes.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const QByteArray& value)
        : theName(name)
        , theOld(qgetenv(name))
        , theHadOld(qEnvironmentVariableIsSet(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        if (theHadOld)
            qputenv(theName, theOld);
        else
            qunsetenv(theName);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* theName;
    QByteArray theOld;
    bool theHadOld;
};
