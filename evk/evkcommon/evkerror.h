#pragma once

// The framework's error value: an argument vector ("msg", "file", "line", optionally "file_id")
// and a message. An empty vector or an empty "msg" means success.

#include <QByteArray>
#include <QString>

#include <vector>

class EVKError
{
public:
    // Success, with the message "ok!".
    EVKError();
    EVKError(const QString& message, const QString& file, unsigned line);

    void SetFileId(const QString& id);
    // The "file_id" value, or empty.
    QString GetFileId() const;

    // True for success.
    bool operator!() const;
    // The error itself for a failure, null for success.
    operator void*() const;
    operator QString() const;
    bool operator==(const QString& message) const;
    bool operator!=(const QString& message) const;
    // For literals such as "working": without these the pointer conversion makes them ambiguous.
    bool operator==(const char* message) const { return *this == QString::fromUtf8(message); }
    bool operator!=(const char* message) const { return *this != QString::fromUtf8(message); }
    operator const std::vector<QString>&() const;

    // Refused: stops the process (nothing may build an error from raw bytes).
    EVKError& operator=(const QByteArray& bytes);

    EVKError(const EVKError&) = default;
    EVKError& operator=(const EVKError&) = default;
    ~EVKError();

private:
    std::vector<QString> theArgs;
    QString theMessage;
};

// Writes an error line naming the place, then throws EVKError(message, file, line).
[[noreturn]] void _EVKThrow(const QString& message, const char* file, long line);

// Throws from the calling place.
#define EVKThrow(message) _EVKThrow((message), __FILE__, __LINE__)

// Inside a catch block: what the exception being handled says (an EVKError's message, a standard
// exception's what(), "error <n>" for an integer), for the one line that reports it.
QString EVKCurrentExceptionText();
