#pragma once

#include <QString>

// "/Library/Application Support/VORN/help/" and the topic.
QString helpFilePath(const QString& topic);
// Starts the help viewer detached (through CommandRunner, its path mapped to this host) with the
// topic's help file as its one argument, in the folder of the global setting "vorn_folder".
// Nothing is reported when it cannot be started.
void showHelpTopic(const QString& topic);
