#pragma once

// STAND-IN: the framework start creates one agent in a server with backups; the backup agent
// replaces this file.

#include <QObject>

class BackupAgent : public QObject
{
    Q_OBJECT
public:
    BackupAgent();
};
