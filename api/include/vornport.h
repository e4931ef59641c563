#pragma once

// The TCP port on 127.0.0.1 where the daemon listens and the library looks for it. The ini
// settings evk/listeningport (daemon) and server/port (library) replace it.

enum { kVornDaemonPort = 4146 };
