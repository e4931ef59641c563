#pragma once

// One entry of a "posted" batch read in place: its 0x05-separated name=value items as views
// into the entry's text, with the scalar rules of a parsed argument vector (an item without "="
// is ignored, a name with ":" before its "=" is a vector element, a later scalar of a name
// replaces the earlier one). A flood of injections arrives as such entries; reading them in
// place costs no string or map per item. The object is reused from entry to entry.

#include <QString>
#include <QStringRef>

#include <utility>
#include <vector>

class PostedEntry
{
public:
    // Reads text, which must outlive the views; the previous entry's items are forgotten.
    void Read(const QString& text);
    // The scalar's value; a missing name gives an empty view when optional, else throws
    // "Internal error missing scalar <name>".
    QStringRef NamedScalar(const QString& name, bool optional) const;

private:
    std::vector<std::pair<QStringRef, QStringRef>> theScalars;
};
