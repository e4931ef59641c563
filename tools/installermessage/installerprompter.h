#pragma once

#include <QString>

// What the notifier asks of the user. The program shows real dialogs; tests answer in their place.
class InstallerPrompter
{
public:
    virtual ~InstallerPrompter() = default;

    // A caution alert without time-out: header, message and its only button; returns when dismissed.
    virtual void alert(const QString& title, const QString& message, const QString& button) = 0;
    // A save panel proposing proposedPath; the chosen path, or empty when the user cancelled.
    virtual QString saveLocation(const QString& proposedPath) = 0;
};
