// Screenshots of the framework's windows, for people to look at (no pixel comparison): the main
// window with a registered menu and its status strip, the login and change-password dialogs,
// the About box, the message boxes and the synchronising panel. They land in
// <build folder>/screenshots/.

#include "guitest.h"

#include "evk/client/aboutdlg.h"
#include "evk/client/changepassworddlg.h"
#include "evk/client/evkmainwindow.h"
#include "evk/client/evknavigation.h"
#include "evk/client/evkrequest.h"
#include "evk/client/evkstatusbar.h"
#include "evk/client/login.h"
#include "evk/client/msgbox.h"
#include "evk/client/synchronousdlg.h"
#include "evk/evkcommon/evkparsedargs.h"
#include "evk/evkcommon/evksettings.h"
#include "evk/evkcommon/evkstart.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

namespace {
const Qt::WindowFlags kDialogFlags = Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// Shows the widget at its size, lets it lay out, saves its grab.
void shoot(QWidget* widget, const QString& name)
{
    widget->show();
    QTest::qWait(30);
    QVERIFY2(guitest::screenshot(widget, name), qPrintable(name));
}

// Saves the box that the next static MsgBox call opens, then answers it.
void shootNextBox(const QString& name)
{
    guitest::when([] { return guitest::activeModal<MsgBox>() != nullptr; },
                  [name] {
                      MsgBox* box = guitest::activeModal<MsgBox>();
                      QVERIFY2(guitest::screenshot(box, name), qPrintable(name));
                      box->accept();
                  });
}
}

// A program's about information.
std::vector<QString> EVKGetAboutInfo()
{
    return {"product=VORN Daemon", "copyrightstartyear=2008", "clientversion=6.0.465", "icon=:/images/Window_32_n_p.png",
            "build_number=465"};
}

class TestGuiScreenshots : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup() { guitest::cancelPending(); }
    void mainWindow();
    void loginDialogs();
    void aboutBox();
    void messageBoxes();
    void synchronisingPanel();

private:
    EVKMainWindow* theWindow = nullptr;
};

void TestGuiScreenshots::initTestCase()
{
    const int devices = EVKAddPrimaryOption("Devices", ":/images/Network_Drive_16_n_p.png", "devices");
    EVKAddSecondaryOption(devices, "Controllers", ":/images/Help_Blue_24_n_p.png", "controllers");
    EVKAddSecondaryOption(devices, "Calibration", ":/images/Printer_24_n_p.png", "calibration");
    EVKAddSecondaryOption(devices, "Diagnostics", ":/images/Info_Bubble_32_n_p.png", "diagnostics");
    EVKAddPrimaryOption("Settings", ":/images/Help_Blue_24_n_p.png", "settings");
    EVKAddRHSLoader("UserList", [](QWidget* window, const std::vector<QString>&) {
        EVKMainWindow* main = static_cast<EVKMainWindow*>(window);
        QLabel* page = new QLabel("Controllers: 2 connected, 1 calibrated");
        page->setAlignment(Qt::AlignCenter);
        main->theMainLayout->addWidget(page);
    });
    guitest::startWindowProgram();
    theWindow = qobject_cast<EVKMainWindow*>(theEVKMainObject);
    QVERIFY(theWindow);
}

void TestGuiScreenshots::mainWindow()
{
    theWindow->resize(900, 600);
    EVKStatusBar* strip = EVKRequest::theEVKStatusBar[0];
    QVERIFY(strip);
    strip->theLabel->setText("Saved");
    strip->theDBNameLabel->setText("vorn.db@localhost");
    EVKRequest::SetSelectionCount(theWindow, 3, QString());
    EVKSetStatusConnected(theWindow, true);
    shoot(theWindow, "mainwindow");
    shoot(strip, "statusbar");
}

void TestGuiScreenshots::loginDialogs()
{
    EVKSettings::theServerInfo = "vorn.db,127.0.0.1,4146";
    {
        Login login(theWindow, kDialogFlags);
        login.theUserNameEdit->setText("ann");
        login.thePasswordEdit->setText("secret");
        shoot(&login, "login");
    }
    EVKSettings::theServerInfo = "vorn.db,127.0.0.1,4146,test.db,10.0.0.2,4146";
    {
        Login login(theWindow, kDialogFlags);
        shoot(&login, "login_servers");
    }
    ChangePasswordDlg change(theWindow, kDialogFlags);
    change.theOldPasswordEdit->setText("old");
    change.theNewPasswordEdit->setText("new one");
    shoot(&change, "changepassword");
}

void TestGuiScreenshots::aboutBox()
{
    AboutDlg* about = new AboutDlg(theWindow, {});
    about->FetchResult({}, EVKParsedArgs(std::vector<QString>{"serverversion=6.0.465"}));
    QVERIFY(about->isVisible());
    shoot(about, "about");
    about->close();
}

void TestGuiScreenshots::messageBoxes()
{
    shootNextBox("msgbox_warning");
    MsgBox::warning(theWindow, "The controller did not answer. Check its cable and try again.", "../client/request", 212);
    shootNextBox("msgbox_okcancel");
    MsgBox::okCANCEL(theWindow, "Unsaved changes on this page will be discarded");
    shootNextBox("msgbox_yesno");
    MsgBox::yesNO(theWindow, "Remove the calibration of this device?", QPixmap());
    shootNextBox("msgbox_info");
    MsgBox::info(theWindow, "Settings exported.", QString(), 0);
}

void TestGuiScreenshots::synchronisingPanel()
{
    SynchronousDlg panel(QString(), theWindow);
    shoot(&panel, "synchronising");
}

QTEST_MAIN(TestGuiScreenshots)
#include "tst_guiscreenshots.moc"
