/*
 * Holds a channel's outgoing payload, either a file or bytes; when theFile is set, it decides the
 * length and theData is ignored.
 */
#include "evk/evkcomms/datachannel.h"

#include <QIODevice>

DataChannel::DataChannel(SocketControl* control, char id)
    : theId(id)
    , theControl(control)
    , theMessageCounter(id == 'C' ? 0 : 100)
{
}

DataChannel::~DataChannel() = default;

qint64 DataChannel::PayloadLength() const
{
    return theFile ? theFile->size() : theData.size();
}

bool DataChannel::HasPayload() const
{
    // An empty file still counts as a payload; empty bytes do not.
    return theFile || !theData.isEmpty();
}

void DataChannel::DropPayload()
{
    theData.clear();
    if (theFile) {
        theFile->close();
        theFile->deleteLater();
        theFile = nullptr;
    }
}
