// The client library's forms of the program hooks. They are weak, so that a program's own
// definition of any of them wins at link time and the rest are shared by every program.

#include "evk/evkcommon/evkhooks.h"
#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evkparsedargs.h"

#include <QObject>

#define EVK_DEFAULT_HOOK __attribute__((weak))

EVK_DEFAULT_HOOK QObject* CreateMainObject(bool)
{
    return new QObject;
}

EVK_DEFAULT_HOOK bool EVKAppCreatedCallback()
{
    return true;
}

EVK_DEFAULT_HOOK void EVKListeningCallback()
{
}

EVK_DEFAULT_HOOK bool EVKUseExtendedComputerKey()
{
    return true;
}

EVK_DEFAULT_HOOK std::vector<QString> EVKGetAboutInfo()
{
    return {};
}

EVK_DEFAULT_HOOK void EVKTestResponseCallback(std::vector<QString>, bool)
{
}

EVK_DEFAULT_HOOK void EVKShowLoginScreenOverload(QMainWindow*, bool)
{
}

EVK_DEFAULT_HOOK void EVKLoggedIn(QObject*, const std::vector<QString>&, const EVKParsedArgs&)
{
}

EVK_DEFAULT_HOOK QString OurCompany()
{
    return QStringLiteral("brellin");
}

EVK_DEFAULT_HOOK QString OurProduct()
{
    return QStringLiteral("hxapi");
}

EVK_DEFAULT_HOOK void EVKMakeContextMenu(Frame*, const QString&, QMenu*)
{
}

EVK_DEFAULT_HOOK QWidget* EVKCreateSearchTab(Frame*)
{
    return nullptr;
}

EVK_DEFAULT_HOOK void EVKCloseSearchTab(QWidget*)
{
}

EVK_DEFAULT_HOOK void EVKRepositionSearchTab(QWidget*, Frame*)
{
}

EVK_DEFAULT_HOOK EVKError EVKClientSendFiles(const EVKParsedArgs&, DBObjectRequest*)
{
    return EVKError();
}

EVK_DEFAULT_HOOK void EVKNotification(const std::vector<QString>&, const EVKParsedArgs&)
{
}
