#include "evk/evkcommon/evkmessagetype.h"

std::map<int, QString> EVKMessageType::theEvkMessageTypes;

EVKMessageType::EVKMessageType(int number, const QString& name)
    : theNumber(number)
    , theName(name)
{
}

EVKMessageType::~EVKMessageType() = default;

QString EVKMessageType::NameOf(int number)
{
    const auto found = theEvkMessageTypes.find(number);
    return found == theEvkMessageTypes.end() ? QStringLiteral("Message not known to this node") : found->second;
}

void EVKMessageType::DeclareMessage(int number, const QString& name)
{
    theEvkMessageTypes[number] = name;
}
