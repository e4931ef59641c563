#pragma once

// The TCP port of a framework server and the port its clients connect to, read from the
// program's ini file. Each side's own key comes first (evk/listeningport for the server,
// server/port for a client), then the other side's, then CommonSocket::theDefaultPort: a root
// whose ini file names the port under either key serves the server and its clients alike.

int ConfiguredListeningPort();
int ConfiguredServerPort();
