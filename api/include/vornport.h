#pragma once

// The TCP port on 127.0.0.1 where the daemon listens and the library looks for it. The ini
// settings evk/listeningport (the daemon's key) and server/port (the library's) replace it; a
// root whose vorn.ini names one of them gives both sides that port.

enum { kVornDaemonPort = 4146 };
