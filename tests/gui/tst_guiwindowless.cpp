// The client GUI's surface in a window-less program, through libvornapi as every program of the
// suite reaches it: the library's plain main object, the primary-thread test, the logged-in user
// without a login, a warning box that shows nothing, and a synchronising panel without window.

#include "daemonprocess.h"
#include "librarytarget.h"
#include "vornapi.h"

#include "evk/client/evkmainobject.h"
#include "evk/client/evkrequest.h"
#include "evk/client/msgbox.h"
#include "evk/client/synchronousdlg.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evkstart.h"

#include <QtTest>

#include <atomic>
#include <thread>

namespace {
// Records on which kind of thread each of its actions ran.
class ThreadProbe : public EVKRequest
{
public:
    ThreadProbe(QObject* object, std::atomic<int>& background, std::atomic<int>& foreground)
        : EVKRequest(object, {})
        , theBackground(background)
        , theForeground(foreground)
    {
    }
    void BackgroundThreadAction() override { theBackground = EVKIsPrimaryThread() ? 1 : 0; }
    void ForegroundThreadAction() override
    {
        Done();
        theForeground = EVKIsPrimaryThread() ? 1 : 0;
    }

private:
    std::atomic<int>& theBackground;
    std::atomic<int>& theForeground;
};
}

class TestGuiWindowless : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void theMainObjectOfEveryObject();
    void primaryThreadOnlyWhereTheFrameworkStarted();
    void noUserWithoutALogin();
    void aWarningShowsNothing();
    void aSynchronisingPanelWithoutWindow();

private:
    std::unique_ptr<DaemonProcess> theRoot; // the root and ini only: no daemon runs
    bool thePrimaryBeforeStart = true;
};

void TestGuiWindowless::initTestCase()
{
    thePrimaryBeforeStart = EVKIsPrimaryThread();
    theRoot.reset(new DaemonProcess);
    QVERIFY2(theRoot->isValid(), qPrintable(theRoot->error()));
    QVERIFY(LibraryTarget::useInThisProcess(*theRoot));
    HXApiOpen();
    QVERIFY(EVKGetMainObject1());
}

void TestGuiWindowless::cleanupTestCase()
{
    HXApiClose();
}

void TestGuiWindowless::theMainObjectOfEveryObject()
{
    QObject* main = EVKGetMainObject1();
    QVERIFY(!qobject_cast<QWidget*>(main)); // the library's main object is never a window
    QObject orphan;
    QWidget window;
    QWidget* child = new QWidget(&window);
    for (QObject* object : std::initializer_list<QObject*>{nullptr, &orphan, &window, child, main})
        QCOMPARE(EVKGetMainObject(object), main);
    QVERIFY(!evkHasGui);
    EVKMainObjectInit(main); // a plain object: recorded, nothing more
    EVKMainObjectInit(nullptr);
}

void TestGuiWindowless::primaryThreadOnlyWhereTheFrameworkStarted()
{
    QVERIFY(!thePrimaryBeforeStart);
    QVERIFY(EVKIsPrimaryThread());
    bool onOther = true;
    std::thread([&onOther] { onOther = EVKIsPrimaryThread(); }).join();
    QVERIFY(!onOther);
    // Inside the library both actions of a request run on the request thread.
    std::atomic<int> background{-1};
    std::atomic<int> foreground{-1};
    (new ThreadProbe(nullptr, background, foreground))->Dispatch();
    QTRY_VERIFY(foreground >= 0);
    QCOMPARE(background.load(), 0);
    QCOMPARE(foreground.load(), 0);
}

void TestGuiWindowless::noUserWithoutALogin()
{
    QObject object;
    QCOMPARE(EVKGetLoggedInName(&object), QString());
    QCOMPARE(EVKGetLoggedInId(nullptr), QString());
    QWidget widget;
    QVERIFY(!EVKIsLoggedInAdmin(&widget));
}

void TestGuiWindowless::aWarningShowsNothing()
{
    msgboxtesttext = "as it was";
    MsgBox::warning(nullptr, "Failed updating database", QString(), 0);
    QCOMPARE(msgboxtesttext, QString("as it was"));
    QVERIFY(!QApplication::activeModalWidget());
}

void TestGuiWindowless::aSynchronisingPanelWithoutWindow()
{
    QObject owner;
    SynchronousDlg panel(QString(), &owner);
    QVERIFY(!panel.parentWidget());
    QCOMPARE(panel.pos(), QPoint(0, 0)); // where the form puts it
    QCOMPARE(QString(panel.theError), QString("working"));
    // Not connected: the call ends at once.
    QVERIFY(!panel.Exec());
    QCOMPARE(QString(panel.theError), QString("Not Connected"));
}

QTEST_MAIN(TestGuiWindowless)
#include "tst_guiwindowless.moc"
