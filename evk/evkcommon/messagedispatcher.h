#pragma once

// STAND-IN: the framework start calls Register; the message dispatcher replaces this file.

class MessageDispatcher
{
public:
    // Declares the framework's message types and their command handlers; nothing yet.
    static void Register();
};
