#pragma once

#include <QtGlobal>

// The Qt message handler of the utility and of the calibration tool: critical, info and fatal
// messages go to standard error with their source place (a fatal one then aborts); debug and
// warning messages are dropped.
void myMessageOutput(QtMsgType type, const QMessageLogContext& context, const QString& message);
