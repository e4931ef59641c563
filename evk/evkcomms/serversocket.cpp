#include "evk/evkcomms/serversocket.h"

ServerSocket* ServerSocket::theInstance = nullptr;

ServerSocket::ServerSocket()
{
    theInstance = this;
}

ServerSocket::~ServerSocket()
{
    theInstance = nullptr;
}
