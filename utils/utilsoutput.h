#pragma once

// Where the commands print: results on standard output, errors on standard error. A line's end
// flushes its stream; a text without one stays buffered until the next line or the exit.

#include <QByteArray>

void Out(const QByteArray& text);
void OutLine(const QByteArray& text = QByteArray());
void Err(const QByteArray& text);
void ErrLine(const QByteArray& text = QByteArray());

// The client API's last error text and a line end, on standard error.
void PrintLastError();

// The exit statuses of the commands. A command that ends in one driver request gives
// kStatusAccepted when the driver took it; every failure gives kStatusFailed, so that a script never
// reads a failure as success.
enum : int { kStatusSucceeded = 0, kStatusAccepted = 1, kStatusFailed = -1 };

// The message and a line end on standard error; kStatusFailed.
int Failed(const QByteArray& message);
// The last error and a line end on standard error; kStatusFailed.
int FailedWithLastError();
