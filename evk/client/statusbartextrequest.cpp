#include "evk/client/statusbartextrequest.h"

#include "evk/client/evkstatusbar.h"
#include "evk/evkcommon/evkargs.h"

StatusBarTextRequest::StatusBarTextRequest(QObject* object, const std::vector<QString>& args)
    : EVKRequest(object, args)
{
}

void StatusBarTextRequest::BackgroundThreadAction()
{
}

void StatusBarTextRequest::ForegroundThreadAction()
{
    const QString text = EVKArgs::NamedArg(theRequestArgs, QStringLiteral("text"), true);
    // Done first: with the queue empty it clears the strip, which would take the new text too.
    Done();
    EVKStatusBar* strip = EVKRequest::theEVKStatusBar[theSessionIndex];
    if (strip && !text.isEmpty())
        strip->theLabel->setText(text);
}

void EVKSetStatusBarText(QWidget* widget, const QString& text)
{
    std::vector<QString> args;
    EVKArgs::MakeArg(args, QStringLiteral("text"), text);
    (new StatusBarTextRequest(widget, args))->Dispatch();
}
