#pragma once

// The framework's coded exception: a code into a fixed message table, the source place and up to
// three texts for the table's %s placeholders. Kept in the framework's interface; nothing throws it.

#include <QString>

#include <vector>

class EVKException
{
public:
    // Logs the formatted message as an error line in a server process.
    EVKException(unsigned code, const QString& file, unsigned long line, const QString& arg1 = QString(),
                 const QString& arg2 = QString(), const QString& arg3 = QString());

    // The translated table text; "Unknown error" for a code without one.
    static QString GetErrorMessage(unsigned code);
    static QString OurFormatMessage(unsigned code);
    // The table text with its %s filled, in order, by the extra texts (at most 65,535 bytes).
    QString OurFormatMessage() const;
    unsigned GetCode() const;
    static bool IsTransient(unsigned code);
    // Appends rc (the code in lower-case hex) and rc_arg:i for file, line and the extra texts.
    void AsArgs(std::vector<QString>& reply) const;

private:
    unsigned theCode;
    std::vector<QString> theArgs;
};
