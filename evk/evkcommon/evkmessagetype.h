#pragma once

// STAND-IN: the least the log and the parsed arguments need of a message type (its number and
// declared name). The messaging layer's full class replaces this file.

#include <QString>

#include <map>

class EVKMessageType
{
public:
    // The declared name of the number, or "Message not known to this node".
    EVKMessageType(int number);

    int number() const { return theNumber; }
    const QString& name() const { return theName; }

    static void DeclareMessage(int number, const QString& name);

    bool operator<(const EVKMessageType& other) const { return theNumber < other.theNumber; }

    static std::map<int, QString> theEvkMessageTypes;

private:
    int theNumber;
    QString theName;
};
