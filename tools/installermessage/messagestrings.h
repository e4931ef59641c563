#pragma once

#include <QString>

// The notifier's strings table "Message" (a resource of the program): its alert's texts.
// A key missing from the table gives the empty text.
struct MessageStrings
{
    QString title;   // "Message Title"
    QString message; // "Message"
    QString button;  // "Button Text"

    static MessageStrings load();
};
