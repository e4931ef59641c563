#pragma once

// The scoped start-up object a program keeps alive while it uses the window system's own
// objects. Linux needs no application load and no autorelease pool, so it does nothing; it
// exists so that a program's start reads the same on every system.
class CocoaInitializer
{
public:
    CocoaInitializer() = default;
    ~CocoaInitializer() = default;
    CocoaInitializer(const CocoaInitializer&) = delete;
    CocoaInitializer& operator=(const CocoaInitializer&) = delete;
};
