#include "vorn/connection.h"

bool Connection::theAutoconfigureNeeded = false;
