#pragma once

// The process's last-error text: every failed export replaces it, a success leaves it. Any
// thread; the most recent failure wins.

#include <QString>

class LastError
{
public:
    static void Set(const QString& text);
    static QString Text();
};
