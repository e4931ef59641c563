#include "evk/evkcommon/evkerror.h"

#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkassert.h"
#include "evk/evkcommon/evklog.h"

#include <exception>

EVKError::EVKError()
    : theMessage(QStringLiteral("ok!"))
{
}

EVKError::EVKError(const QString& message, const QString& file, unsigned line)
    : theMessage(message)
{
    EVKArgs::MakeArg(theArgs, QStringLiteral("msg"), message);
    EVKArgs::MakeArg(theArgs, QStringLiteral("file"), file);
    EVKArgs::MakeArg(theArgs, QStringLiteral("line"), QString::number(line));
}

EVKError::~EVKError() = default;

void EVKError::SetFileId(const QString& id)
{
    EVKArgs::MakeArg(theArgs, QStringLiteral("file_id"), id);
}

QString EVKError::GetFileId() const
{
    return EVKArgs::NamedArg(theArgs, QStringLiteral("file_id"), true);
}

bool EVKError::operator!() const
{
    return theArgs.empty() || EVKArgs::NamedArg(theArgs, QStringLiteral("msg"), false).isEmpty();
}

EVKError::operator void*() const
{
    return !*this ? nullptr : const_cast<EVKError*>(this);
}

EVKError::operator QString() const
{
    return theMessage;
}

bool EVKError::operator==(const QString& message) const
{
    return theMessage == message;
}

bool EVKError::operator!=(const QString& message) const
{
    return theMessage != message;
}

EVKError::operator const std::vector<QString>&() const
{
    return theArgs;
}

EVKError& EVKError::operator=(const QByteArray&)
{
    EVK_ASSERT_AT(false, "operator=", "evkcommon/evkerrors", 232);
    return *this;
}

void _EVKThrow(const QString& message, const char* file, long line)
{
    EVKLog(EVKLog::Err) << "About to throw exception at line #" << QString::number(line) << " in file " << file << "\n"
                        << message;
    throw EVKError(message, QString::fromLatin1(file), unsigned(line));
}

QString EVKCurrentExceptionText()
{
    try {
        throw;
    } catch (const EVKError& error) {
        return QString(error);
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    } catch (int code) {
        return QStringLiteral("error %1").arg(code);
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}
