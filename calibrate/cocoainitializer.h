#pragma once

// TODO: replace with platform/cocoainitializer.h, the tray agent's one definition, once it is in
// the tree. A scoped start-up object that Linux does nothing with.
class CocoaInitializer
{
public:
    CocoaInitializer() = default;
    CocoaInitializer(const CocoaInitializer&) = delete;
    CocoaInitializer& operator=(const CocoaInitializer&) = delete;
};
