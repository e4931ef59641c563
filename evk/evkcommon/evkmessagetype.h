#pragma once

// A framework message type: its number and the name declared for that number when the value was
// made. On the wire a type is its number alone (the low 16 bits, in the header record); the name
// only serves the log. Types below 2 are responses, from 2 up commands.

#include <QString>
#include <QtGlobal>

#include <map>
#include <type_traits>

// The framework's own types; 7, 16 and 17 are not declared.
enum eMessageType_ {
    eMsgError = 0,
    eMsgResultSet = 1,
    eMsgPing = 2,
    eMsgExample = 3,
    eMsgLogin = 4,
    eMsgUserExample = 5,
    eMsgListUsers = 6,
    eMsgUpdateUser = 8,
    eMsgListUser = 9,
    eMsgConsole = 10,
    eMsgAbort = 11,
    eMsgSetupFileTransfer = 12,
    eMsgFileTransfer = 13,
    eMsgSendFileAsBase64Block = 14,
    eMsgTest = 15,
    eMsgEmptyFileTransfer = 18,
    eMsgNop = 19,
    eMsgDBObject = 20,
    eMsgDBObjectPhase2 = 21,
    eMsgSendFileAsBase64Epilog = 22,
    eMsgDBObjectEVKBuiltin = 23,
    eMsgEmittableResult = 24,
};

// The product's types; each program declares the ones it uses.
enum eVORNMessageType_ {
    eMsgPointerEvent = 5120,
    eMsgAPIOperation = 6145,
};

class EVKMessageType
{
public:
    // From an int, short (sign-extended), unsigned int, unsigned long (its low 32 bits) or one of
    // the two enumerations; the name is the registry's for the number at this moment, else
    // "Message not known to this node".
    template <class T, class = std::enable_if_t<std::is_same<T, int>::value || std::is_same<T, short>::value
                                                || std::is_same<T, unsigned int>::value
                                                || std::is_same<T, unsigned long>::value
                                                || std::is_same<T, eMessageType_>::value
                                                || std::is_same<T, eVORNMessageType_>::value>>
    EVKMessageType(const T& value)
        : theNumber(ToNumber(value))
        , theName(NameOf(theNumber))
    {
    }
    // A number with a name of the caller's choosing (a placeholder such as "<unassigned>").
    EVKMessageType(int number, const QString& name);
    ~EVKMessageType();

    EVKMessageType(const EVKMessageType&) = default;
    EVKMessageType& operator=(const EVKMessageType&) = default;

    int number() const { return theNumber; }
    const QString& name() const { return theName; }

    // Stores the name of a number; a second declaration replaces the first. Only while the
    // process starts, before any messaging thread runs: the registry has no lock.
    static void DeclareMessage(int number, const QString& name);

    // Values order and match by number alone.
    bool operator<(const EVKMessageType& other) const { return theNumber < other.theNumber; }
    bool operator==(const EVKMessageType& other) const { return theNumber == other.theNumber; }

    static std::map<int, QString> theEvkMessageTypes;

private:
    static int ToNumber(int value) { return value; }
    static int ToNumber(short value) { return value; }
    static int ToNumber(unsigned int value) { return int(value); }
    static int ToNumber(unsigned long value) { return int(quint32(value)); }
    static int ToNumber(eMessageType_ value) { return int(value); }
    static int ToNumber(eVORNMessageType_ value) { return int(value); }
    static QString NameOf(int number);

    int theNumber;
    QString theName;
};
