#pragma once

#include <QString>

// "/Library/Application Support/VORN/help/" and the topic.
QString helpFilePath(const QString& topic);
// Opens the topic's help file (its path mapped to this host) with the desktop's viewer for it.
// Nothing is reported when it cannot be opened.
void showHelpTopic(const QString& topic);
