#pragma once

// The daemon's object for one touch device. So far only what the settings verbs set.

class Connection
{
public:
    // A new monitor layout was published: the next touch report asks for automatic configuration.
    static bool theAutoconfigureNeeded;
};
