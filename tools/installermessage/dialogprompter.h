#pragma once

#include "tools/installermessage/installerprompter.h"

// The notifier's questions as Qt dialogs: a warning box with one button and a save-file dialog,
// each brought to the front.
class DialogPrompter : public InstallerPrompter
{
public:
    void alert(const QString& title, const QString& message, const QString& button) override;
    QString saveLocation(const QString& proposedPath) override;
};
