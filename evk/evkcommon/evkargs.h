#pragma once

// Argument vectors: ordered name=value items (name:index=value for the elements of a vector
// argument, y/n for booleans) and their wire form, a little-endian uint16 item count followed by
// an int32 byte length and the UTF-8 bytes of each item.

#include <QByteArray>
#include <QString>

#include <set>
#include <vector>

class EVKArgs
{
public:
    static void MakeArg(std::vector<QString>& args, const QString& name, const QString& value);
    // One indexed element per value, indexes 0 .. n-1.
    static void MakeArg(std::vector<QString>& args, const QString& name, const std::vector<QString>& values);
    static void MakeIndexedArg(std::vector<QString>& args, const QString& name, unsigned index, const QString& value);
    static void MakeBoolArg(std::vector<QString>& args, const QString& name, bool value);

    // The value of the first scalar item of that name; empty when there is none, which also writes
    // an always-type log line unless optional is true.
    static QString NamedArg(const std::vector<QString>& args, const QString& name, bool optional);
    // Appends the values of every element of the vector argument of that name, in vector order.
    static void NamedArg(const std::vector<QString>& args, const QString& name, std::vector<QString>& out);
    static QString NamedScalarArgFromVector(const std::vector<QString>& args, const QString& name);
    // Only "y", in either case, is true; a missing name logs as NamedArg does and gives false.
    static bool NamedBoolArg(const std::vector<QString>& args, const QString& name);
    static bool HasNamedArg(const std::vector<QString>& args, const QString& name);

    // Removes the scalar item and every vector element of the name(s); items without "=" go too.
    static void RemoveNamed(std::vector<QString>& args, const QString& name);
    static void RemoveNamed(std::vector<QString>& args, const std::set<QString>& names);

    // The items joined by the separator (taken as a Latin-1 code).
    static QString AsString(const std::vector<QString>& args, char separator);
    // Appends the non-empty parts of text split at every separator.
    static void FromString(std::vector<QString>& args, const QString& text, const QString& separator);

    static QByteArray AsByteArray(const std::vector<QString>& args);
    // Appends the items of a wire form. Malformed bytes (a negative length, a length past the
    // end, a length field cut short) throw an EVKError and leave args unchanged.
    static void FromByteArray(const QByteArray& bytes, std::vector<QString>& args);

    // The raw items of a wire form, each as its bytes; throws an EVKError on malformed bytes.
    // The count field is not trusted: items are read until the buffer ends.
    static std::vector<QByteArray> SplitWireItems(const QByteArray& bytes);

    // Where each item of a wire form lies in it, without copying; throws as SplitWireItems.
    struct WireSpan
    {
        int offset;
        int length;
    };
    static std::vector<WireSpan> WireItemSpans(const QByteArray& bytes);
};
