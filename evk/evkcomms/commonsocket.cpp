#include "evk/evkcomms/commonsocket.h"

int CommonSocket::theDefaultPort = 5555;
