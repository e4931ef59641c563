#include "platform/x11/x11accessibility.h"

#include "platform/x11/xconnection.h"

#include <QLoggingCategory>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

namespace {
Q_LOGGING_CATEGORY(lcTrust, "vorn.platform.accessibility", QtWarningMsg)

bool acceptsInput(const QByteArray& display, QString* reason)
{
    std::unique_ptr<XConnection> x = XConnection::open(display, reason);
    if (!x)
        return false;
    int event = 0, error = 0, major = 0, minor = 0, opcode = 0;
    if (!XTestQueryExtension(x->display(), &event, &error, &major, &minor)) {
        *reason = QStringLiteral("no XTEST");
        return false;
    }
    major = 2;
    minor = 2;
    if (!XQueryExtension(x->display(), "XInputExtension", &opcode, &event, &error)
        || XIQueryVersion(x->display(), &major, &minor) != Success || major < 2 || (major == 2 && minor < 2)) {
        *reason = QStringLiteral("no XInput 2.2");
        return false;
    }
    return true;
}
}

X11Accessibility::X11Accessibility(const QByteArray& display)
    : theDisplayName(display)
{
}

bool X11Accessibility::trusted()
{
    QMutexLocker lock(&theTrustMutex);
    if (theTrusted || (theLastCheck.isValid() && theLastCheck.elapsed() < recheckMs))
        return theTrusted;
    QString reason;
    theTrusted = acceptsInput(theDisplayName, &reason);
    theLastCheck.start();
    qCDebug(lcTrust) << "input trust:" << (theTrusted ? QStringLiteral("the X server accepts XTest and XInput 2.2") : reason);
    return theTrusted;
}

bool X11Accessibility::isProcessTrusted(bool prompt)
{
    const bool answer = trusted();
    if (prompt && !answer)
        recordPrompt();
    qCDebug(lcTrust) << "accessibility trust asked for" << (prompt ? "with" : "without") << "a prompt:"
                     << (answer ? "trusted" : "not trusted");
    return answer;
}

bool X11Accessibility::isAPIEnabled()
{
    return trusted();
}
