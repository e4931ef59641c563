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
    EVKStatusBar* strip = EVKRequest::theEVKStatusBar[theSessionIndex];
    if (strip && !text.isEmpty())
        strip->theLabel->setText(text);
    Done();
}

void EVKSetStatusBarText(QWidget* widget, const QString& text)
{
    std::vector<QString> args;
    EVKArgs::MakeArg(args, QStringLiteral("text"), text);
    (new StatusBarTextRequest(widget, args))->Dispatch();
}
