#pragma once

// The exported call frame: one API operation (message 6145, its verb in "mode") sent to the
// daemon, or to a named target, as a blocking call. The constructor writes "Entering <name>",
// Exec sends and, on failure, writes "Server reports error:" with the text and keeps it as the
// last error. The standard caller arguments are appended by the framework's request.
//
//   ApiCall call("HXApiGetDriverVersion");
//   call.Arg("mode", "getdriverversion");
//   if (!call.Exec())
//       return 0;
//   ... call.Reply().NamedScalar("version", false) ...
//   call.Leave();

#include "evk/client/synchronousobj.h"

#include <QString>

#include <vector>

class EVKParsedArgs;

class ApiCall
{
public:
    // enteringText follows the name on the entering line; an empty traceName writes none.
    explicit ApiCall(const char* traceName, const QString& enteringText = QString(), const QString& target = QString());

    ApiCall& Arg(const QString& name, const QString& value);
    ApiCall& Arg(const QString& name, qlonglong value);
    ApiCall& BoolArg(const QString& name, bool value);
    // The items of an already built vector, in order.
    ApiCall& Args(const std::vector<QString>& items);

    // Sends and waits. False on failure, whose text is logged and, with keepError, stored as the
    // last error. "Not Connected" at once while the library's framework is not running.
    bool Exec(bool keepError = true);
    // A failure found in the reply: logged as "Setting error:" and kept as the last error.
    void Fail(const QString& message);
    // "Leaving <name>" followed by the text.
    void Leave(const QString& text = QString());

    const EVKParsedArgs& Reply() const { return theCall.theReply; }
    const QString& Error() const { return theError; }

private:
    const char* const theName;
    std::vector<QString> theArgs;
    SynchronousObj theCall;
    QString theError;
};
