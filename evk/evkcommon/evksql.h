#pragma once

// STAND-IN: the framework start and shutdown open and close the database through these; the
// database layer replaces this file. They only write the trace lines the real ones write.

class EVKSql
{
public:
    static void InitDbms(bool foreignKeys);
    static void TerminateDbms(bool shuttingDown);
};
