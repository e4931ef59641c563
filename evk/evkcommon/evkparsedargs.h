#pragma once

// The receiving side's view of an argument vector: its wire bytes split into a map of scalar
// arguments and a map of vector arguments.

#include <QByteArray>
#include <QString>

#include <map>
#include <vector>

class EVKMessageType;

class EVKParsedArgs
{
public:
    EVKParsedArgs();
    // Encodes the vector and parses it, so a local vector reads as it would after the wire.
    explicit EVKParsedArgs(const std::vector<QString>& args);
    // Keeps the bytes; the caller calls Parse next.
    explicit EVKParsedArgs(const QByteArray& raw);

    // Replaces the bytes, clears both maps and parses.
    void FromRaw(const QByteArray& raw);
    // Adds the items of the raw bytes to the maps (without clearing them). Malformed bytes throw
    // an EVKError and add nothing.
    void Parse();
    // Files one item: a vector element when a ":" comes before the first "=", else a scalar
    // (a later scalar of a name replaces the earlier one); an item without "=" is ignored.
    void ParseLine(const QString& item);

    bool HasNamedArg(const QString& name) const;
    // The scalar's value; a missing name gives an empty string when optional, else throws
    // "Internal error missing scalar <name>".
    const QString& NamedScalar(const QString& name, bool optional) const;
    // "y" in either case or "1".
    bool NamedBool(const QString& name, bool optional) const;
    // The elements in arrival order, or an empty vector.
    const std::vector<QString>& NamedVector(const QString& name) const;
    // The only element of a one-element vector argument; empty when absent; throws "Internal
    // error" for two or more elements.
    const QString& NamedScalarFromVector(const QString& name) const;
    const std::map<QString, std::vector<QString>>& Vectors() const;
    // The wire bytes the arguments were parsed from (empty for a default-made object).
    const QByteArray& Raw() const { return theRaw; }

    // One CMD line for the type, then one indented CMD line per scalar and per vector element;
    // the value of an argument whose name holds "password", "passwd", "pwd" or "secret" shows
    // as "********".
    void Log(const EVKMessageType& type) const;

private:
    // The text before an item's first "=" and the text after it.
    void File(const QString& name, const QString& value);

    QByteArray theRaw;
    bool theRawPresent = false;
    std::map<QString, QString> theScalars;
    std::map<QString, std::vector<QString>> theVectors;
    QString theEmptyString;
    std::vector<QString> theEmptyVector;
    bool theParsed = false;
};
