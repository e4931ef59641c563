#include "api/apicall.h"

#include "api/apilibrary.h"
#include "api/apitrace.h"
#include "api/lasterror.h"

#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkmessagetype.h"

ApiCall::ApiCall(const char* traceName, const QString& enteringText, const QString& target)
    : theName(traceName)
    , theCall(target)
{
    if (theName && *theName)
        ApiTrace() << "Entering " << theName << enteringText;
}

ApiCall& ApiCall::Arg(const QString& name, const QString& value)
{
    EVKArgs::MakeArg(theArgs, name, value);
    return *this;
}

ApiCall& ApiCall::Arg(const QString& name, qlonglong value)
{
    return Arg(name, QString::number(value));
}

ApiCall& ApiCall::BoolArg(const QString& name, bool value)
{
    EVKArgs::MakeBoolArg(theArgs, name, value);
    return *this;
}

ApiCall& ApiCall::Args(const std::vector<QString>& items)
{
    theArgs.insert(theArgs.end(), items.begin(), items.end());
    return *this;
}

bool ApiCall::Exec(bool keepError)
{
    ApiTrace() << "Contacting server";
    bool ok = false;
    // While the framework stops or before it starts, its request thread would never answer.
    if (ApiLibrary::theFrameworkRunning.load()) {
        theCall.theMsgType = EVKMessageType(eMsgAPIOperation);
        theCall.theArgs = theArgs;
        ok = theCall.Exec();
        if (!ok)
            theError = theCall.theError;
    } else {
        theError = QStringLiteral("Not Connected");
    }
    if (ok)
        return true;
    ApiTrace() << "Server reports error:" << theError;
    if (keepError)
        LastError::Set(theError);
    return false;
}

void ApiCall::Fail(const QString& message)
{
    theError = message;
    LastError::Set(message);
    ApiTrace() << "Setting error:" << message;
}

void ApiCall::Leave(const QString& text)
{
    if (theName && *theName)
        ApiTrace() << "Leaving " << theName << text;
}
