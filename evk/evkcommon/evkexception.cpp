#include "evk/evkcommon/evkexception.h"

#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evkstart.h"

#include <QCoreApplication>

#include <map>

namespace {
const int kMaxFormattedBytes = 65535;

const std::map<unsigned, const char*>& messageTable()
{
    static const std::map<unsigned, const char*> table = {
        {0, QT_TRANSLATE_NOOP("QObject", "OK!")},
        {1, QT_TRANSLATE_NOOP("QObject", "Compression library error: %s")},
        {2, QT_TRANSLATE_NOOP("QObject", "Compression library failed to open file (read) %s")},
        {3, QT_TRANSLATE_NOOP("QObject", "Compression library failed to open file (write) %s")},
        {4, QT_TRANSLATE_NOOP("QObject", "Out of memory")},
        {6, QT_TRANSLATE_NOOP("QObject", "Unexpected error")},
        {7, QT_TRANSLATE_NOOP("QObject", "No connection with server")},
        {8, QT_TRANSLATE_NOOP("QObject", "The connection with the server was lost")},
        {9, QT_TRANSLATE_NOOP("QObject", "The entry already exists")},
        {10, QT_TRANSLATE_NOOP("QObject", "Database error")},
        {11, QT_TRANSLATE_NOOP("QObject", "User not found")},
        {12, QT_TRANSLATE_NOOP("QObject", "Not authorized")},
        {22, QT_TRANSLATE_NOOP("QObject", "Incorrect password")},
        {23, QT_TRANSLATE_NOOP("QObject", "The user account is disabled")},
        {24, QT_TRANSLATE_NOOP("QObject", "Syntax error")},
        {25, QT_TRANSLATE_NOOP("QObject", "%s already exists")},
        {26, QT_TRANSLATE_NOOP("QObject", "%s not found")},
        {31, QT_TRANSLATE_NOOP("QObject", "Status %s not supported")},
        {35, QT_TRANSLATE_NOOP("QObject", "Not found")},
        {36, QT_TRANSLATE_NOOP("QObject", "File error")},
        {37, QT_TRANSLATE_NOOP("QObject", "Error accessing database")},
        {45, QT_TRANSLATE_NOOP("QObject", "Timeout waiting for SQL connection")},
        {47, QT_TRANSLATE_NOOP("QObject", "Operation cancelled")},
        {51, QT_TRANSLATE_NOOP("QObject", "File error - %s")},
        {52, QT_TRANSLATE_NOOP("QObject", "Operation not possible, file is not checked out by you")},
        {53, QT_TRANSLATE_NOOP("QObject", "Operation not possible, file is checked by another user")},
        {54, QT_TRANSLATE_NOOP("QObject", "This folder has contents, so can not be deleted")},
        {55, QT_TRANSLATE_NOOP("QObject", "%s already exists and is not checked out here")},
        {56, QT_TRANSLATE_NOOP("QObject", "Operation not availble on checked out files")},
        {57, QT_TRANSLATE_NOOP("QObject", "This predefined folder can not be deleted")},
        {58, QT_TRANSLATE_NOOP("QObject", "User cancelled the operation")},
        {60, QT_TRANSLATE_NOOP("QObject", "User already logged in at %s")},
        {63, QT_TRANSLATE_NOOP("QObject", "Can not move this file, \n%s already exists.\n\nPlease choose another location or delete the existing file")},
        {64, QT_TRANSLATE_NOOP("QObject", "This folder has content checked out or last revised by another user, only user \"admin\" can delete")},
        {65, QT_TRANSLATE_NOOP("QObject", "File mismatch, the file being saved does not match that in the database, perhaps you are trying to import a file to an incorrect location?")},
        {66, QT_TRANSLATE_NOOP("QObject", "This BOM revision has already been imported")},
    };
    return table;
}

// Fills each "%s" of the format with the next text, as printf would with these strings, but
// without reading past the texts given: a placeholder without a text stays as it is.
QByteArray fillPlaceholders(const QByteArray& format, const std::vector<QByteArray>& texts)
{
    QByteArray out;
    size_t next = 0;
    for (int i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's' && next < texts.size()) {
            out += texts[next++];
            ++i;
        } else {
            out += format[i];
        }
    }
    return out.left(kMaxFormattedBytes);
}
}

EVKException::EVKException(unsigned code, const QString& file, unsigned long line, const QString& arg1,
                           const QString& arg2, const QString& arg3)
    : theCode(code)
{
    theArgs.push_back(file);
    theArgs.push_back(QString::number(line));
    for (const QString* extra : {&arg1, &arg2, &arg3}) {
        if (!extra->isEmpty())
            theArgs.push_back(*extra);
    }
    if (gIsServer)
        EVKLog(EVKLog::Err) << OurFormatMessage();
}

QString EVKException::GetErrorMessage(unsigned code)
{
    const auto found = messageTable().find(code);
    if (found == messageTable().end())
        return QCoreApplication::translate("QObject", "Unknown error");
    return QCoreApplication::translate("QObject", found->second);
}

QString EVKException::OurFormatMessage(unsigned code)
{
    return GetErrorMessage(code);
}

QString EVKException::OurFormatMessage() const
{
    const QString format = GetErrorMessage(theCode);
    if (theArgs.size() <= 2)
        return format;
    std::vector<QByteArray> texts;
    for (size_t i = 2; i < theArgs.size(); ++i)
        texts.push_back(theArgs[i].toLatin1());
    return QString::fromUtf8(fillPlaceholders(format.toUtf8(), texts));
}

unsigned EVKException::GetCode() const
{
    return theCode;
}

bool EVKException::IsTransient(unsigned)
{
    return false;
}

void EVKException::AsArgs(std::vector<QString>& reply) const
{
    EVKArgs::MakeArg(reply, QStringLiteral("rc"), QString::number(theCode, 16));
    for (size_t i = 0; i < theArgs.size(); ++i)
        EVKArgs::MakeIndexedArg(reply, QStringLiteral("rc_arg"), unsigned(i), theArgs[i]);
}
