// The client part of the framework as the core sees it (evkclientpart.h): requests, logins and
// main windows. This file is linked into every program that links the client part, so that
// linking it is what installs it.

#include "evk/client/evkloginrequest.h"
#include "evk/client/evkmainobject.h"
#include "evk/client/evkmainwindow.h"
#include "evk/client/evkrequest.h"
#include "evk/client/msgbox.h"
#include "evk/evkcommon/evkassert.h"
#include "evk/evkcommon/evkclientpart.h"
#include "evk/evkcommon/evkhooks.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evksettings.h"
#include "evk/evkcommon/evkstart.h"

#include <QApplication>
#include <QMainWindow>
#include <QTranslator>
#include <QWidget>

namespace {

void restoreWindow(QObject* object, const QString& group)
{
    QMainWindow* window = qobject_cast<QMainWindow*>(object);
    if (!window)
        return;
    window->setWindowTitle(EVKGetProgramCaption());
    EVKSettings settings;
    const QString prefix = QStringLiteral("recent/") + group + QLatin1Char('/');
    const int x = settings.value(prefix + QStringLiteral("x"), 0).toInt();
    const int y = settings.value(prefix + QStringLiteral("y"), 0).toInt();
    const int width = settings.value(prefix + QStringLiteral("width"), -1).toInt();
    const int height = settings.value(prefix + QStringLiteral("height"), 0).toInt();
    const bool maximised = settings.value(prefix + QStringLiteral("maximised"), false).toBool();
    if (width < 0)
        window->move(50, 50);
    else
        window->setGeometry(x, y, width, height);
    if (maximised)
        window->showMaximized();
    else
        window->showNormal();
    window->show();
}

class EVKClientGuiPart : public EVKClientPart
{
public:
    void CreateApplication(int& argc, char** argv, EVKAppType) override
    {
        QApplication* app = new QApplication(argc, argv); // lives until the process ends
        app->setQuitOnLastWindowClosed(false);
    }

    void CreateMainWindows() override
    {
        const QString language = EVKSettings::GetUserSetting(QStringLiteral("current_language"), QStringLiteral("en"));
        const QString file = QStringLiteral("tavrin_") + language;
        if (!translator.load(file, QStringLiteral(".")))
            translator.load(file, QStringLiteral(".."));
        QCoreApplication::installTranslator(&translator);

        theEVKMainObject = CreateMainObject(false);
        if (!theEVKMainObject)
            theEVKMainObject = new EVKMainWindow(nullptr, Qt::WindowFlags());
        theEVKMainObject->setProperty("firstlogin", true);
        if (evkSecondaryTestWindowEnabled) {
            theEVKMainObject2 = CreateMainObject(true);
            if (theEVKMainObject2)
                theEVKMainObject2->setProperty("firstlogin", true);
        }
        restoreWindow(theEVKMainObject, QStringLiteral("mainwindow"));
        restoreWindow(theEVKMainObject2, QStringLiteral("mainwindow2"));
        QObject::connect(qApp, SIGNAL(lastWindowClosed()), qApp, SLOT(quit()));
        EVK_ASSERT_AT(evkMainObjectInitCalled, "start_with_exceptions", "evkcommon/evkcommon", 1528);
    }

    void InitMainObject(QObject* mainObject) override { EVKMainObjectInit(mainObject); }
    void StartRequests(QObject* mainObject) override { EVKRequest::Start(mainObject); }
    void RequestsStarted(QObject* mainObject) override { EVKRequest::Started(mainObject); }
    void StopRequests(QObject* mainObject) override { EVKRequest::Stop(mainObject); }
    bool WaitForRequestThread() override { return EVKRequest::WaitForThread(); }

    void LogIn(QObject* mainObject, const std::vector<QString>& args) override
    {
        EVKLoginRequest::Factory(mainObject, args);
    }

    void SetStatusConnected(QObject* mainObject, bool connected) override
    {
        EVKSetStatusConnected(mainObject, connected);
    }

    // The box shows nothing in a window-less program.
    void Warn(const QString& title) override
    {
        const QWidgetList widgets =
            qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::allWidgets() : QWidgetList();
        MsgBox::warning(widgets.isEmpty() ? nullptr : widgets.last(), title, QString(), 0);
    }
};

// Never destroyed: a thread still answering at exit may reach it.
struct Installer
{
    Installer() { EVKClientPart::Install(new EVKClientGuiPart); }
} theInstaller;

} // namespace
