// The framework main window of a program of application type 1, connected to a framework
// server in the same process, with login switched off: the navigation built from registered
// options, the history, the dirty page, position recording, copy and line-edit validation, and
// the request machinery's status strip with its busy light and cursor.

#include "guidispatcher.h"
#include "guitest.h"
#include "serverfixture.h"
#include "testhooks.h"

#include "evk/client/altkeymonitor.h"
#include "evk/client/evkloginrequest.h"
#include "evk/client/evkmainwindow.h"
#include "evk/client/evknavigation.h"
#include "evk/client/evkrequest.h"
#include "evk/client/evkstatusbar.h"
#include "evk/client/evkwaitcursor.h"
#include "evk/client/evkwidgethelpers.h"
#include "evk/client/logindigest.h"
#include "evk/client/msgbox.h"
#include "evk/client/statusbartextrequest.h"
#include "evk/client/synchronousdlg.h"
#include "evk/evkcomms/commonsocket.h"
#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evksettings.h"

#include <QClipboard>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBox>
#include <QtTest>

#include <thread>

namespace {
using guitest::imageOf;
using guitest::resourceImage;
using guitest::ScriptedRequest;

// One record for each run of a page loader. The arguments are copied, so a test can read them
// after the request that carried them has ended, while the window is kept as a bare pointer that
// the tests only compare.
struct LoaderCall
{
    QString key;
    QWidget* window;
    std::vector<QString> args;
};
// Shared by all tests of this program and never emptied by itself, so a test clears it right
// before the step whose loads it wants to see.
QList<LoaderCall> theLoaderCalls;

// Stands in for a real page: the loader builds no widget and only notes that it ran. The key is
// captured by value because the registered loader outlives this call.
EVKRHSLoader recordingLoader(const QString& key)
{
    return [key](QWidget* window, const std::vector<QString>& args) { theLoaderCalls.append({key, window, args}); };
}

// Builds the argument vector of a page request, so page("A") gives the single entry "page=A", the
// form that NamedArg takes apart again in historyPages.
std::vector<QString> page(const char* key)
{
    return {QStringLiteral("page=") + QLatin1String(key)};
}

// Reduces each history entry to its page name, so that a whole history can be compared with a
// plain list such as A, B, C.
QStringList historyPages(const EVKMainWindow& window)
{
    QStringList pages;
    for (const std::vector<QString>& entry : window.History())
        pages << EVKArgs::NamedArg(entry, QStringLiteral("page"), true);
    return pages;
}

// overrideCursor() returns null while no override is set, and the arrow stands for that case.
Qt::CursorShape overrideShape()
{
    return QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape() : Qt::ArrowCursor;
}

}

// Qt Test runs the private slots in the order of their declaration, and they share one window, one
// server and one session. A test that changes the shared window therefore has to put it back for
// the tests after it.
class TestGuiMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test runs this before each test function and again before each data row.
    void init();
    void cleanup() { guitest::cancelPending(); }

    void initialisationWithoutLogin();
    void anotherWindowLeavesTheSession();
    void menuFromTheRegisteredOptions();
    void historyByLoadMode();
    void historyByLoadMode_data();
    void backAndForward();
    void aDirtyPageAsksBeforeItIsLeft();
    void writablePages();
    void positionRecordedAtTheNextTick();
    void copyTakesTheFocusedEditsSelection();
    void lineEditRepolishedWhenItsAcceptabilityChanges();
    void loginScreenHidesMenusAndStrip();
    void freeFunctionsReachTheWindow();

    void requestsLightTheStripAndOneBusyCursor();
    void aFailedRequestIsShownInTheStripAndABox_data();
    void aFailedRequestIsShownInTheStripAndABox();
    void theActivityButtonAborts();
    void statusTextsKeepTheirOrder();
    void selectionCount_data();
    void selectionCount();
    void connectionPicture();
    void fileAndCompressionProgress();
    void stageProgress();
    void databaseNameAfterLogin();
    void synchronisingPanelInTheWindowsCorner();
    // Has to stay the last slot in this list, since the declaration order is the running order.
    // The order of the definitions further down has no influence.
    void withoutLeftPane();

private:
    // The program's own main object, fetched in initTestCase; this class does not delete it.
    EVKMainWindow* theWindow = nullptr;
    // Created by withoutLeftPane and deleted in cleanupTestCase, so it does not leak when a check
    // fails in between. It stays null if that test did not run, and deleting null does nothing.
    EVKMainWindow* theSecondWindow = nullptr;
};

// Options, loaders and the first page are registered before the program starts, because the window
// builds its menu and loads its first page while starting. If a check fails here, Qt Test runs
// none of the test functions.
void TestGuiMainWindow::initTestCase()
{
    // The return value is the index of the new primary option, and the secondary options below
    // name their parent by it.
    const int users = EVKAddPrimaryOption("Users", ":/images/Back_24_n_p.png", "users");
    const int reports = EVKAddPrimaryOption("Reports", ":/images/Forward_24_n_p.png", "reports");
    QCOMPARE(users, 0);
    QCOMPARE(reports, 1);
    // The option for index 1 is registered between those for index 0, so the menu test can show
    // that the options are sorted under their parent and keep their order there: All users,
    // Groups, Rights.
    EVKAddSecondaryOption(0, "All users", ":/images/Help_Blue_24_n_p.png", "userlist");
    EVKAddSecondaryOption(1, "Daily", ":/images/Printer_24_n_p.png", "daily");
    EVKAddSecondaryOption(0, "Groups", ":/images/Help_Blue_24_n_p.png", "groups");
    EVKAddSecondaryOption(0, "Rights", ":/images/Help_Blue_24_n_p.png", "rights");
    EVKAddSecondaryOption(7, "Nowhere", QString(), "nowhere"); // no such primary option
    // The page "X" is left out on purpose: a row of historyByLoadMode_data needs a page that has
    // no loader.
    for (const char* key : {"userlist", "groups", "rights", "daily", "start", "A", "B", "C", "D"})
        EVKAddRHSLoader(key, recordingLoader(key));
    EVKSetFirstRHS("start");

    guitest::startWindowProgramWithServer(false);
    // The cast gives null if the main object is of another class, and the check below then stops
    // the whole run before a test uses the pointer.
    theWindow = qobject_cast<EVKMainWindow*>(theEVKMainObject);
    QVERIFY(theWindow);
    // From here on a message box answers itself with OK and leaves its text in msgboxtesttext. A
    // real modal box would hold up the run until somebody closed it.
    msgboxtestmode = true;
}

void TestGuiMainWindow::cleanupTestCase()
{
    ServerFixture::stop();
    delete theSecondWindow;
}

void TestGuiMainWindow::init()
{
    // Requests left over from the previous test could still change the strip, the cursor or the
    // label, so each test starts only when session 0 has nothing more to do.
    QTRY_VERIFY(EVKRequest::IsSessionIdle(0));
    msgboxtesttext.clear();
}

// Has to run before any test that clears theLoaderCalls: entry 0 is the load that happened while
// the program started.
void TestGuiMainWindow::initialisationWithoutLogin()
{
    // The framework's window shows its content at once and has loaded the first page.
    QCOMPARE(theLoaderCalls.value(0).key, QString("start"));
    QCOMPARE(theLoaderCalls.value(0).window, theWindow);
    QVERIFY(theWindow->menuBar()->isVisible());
    QVERIFY(theWindow->statusBar()->isVisible());
    QVERIFY(evkMainObjectInitCalled);
    QVERIFY(AltKeyMonitor::theInstance);
    QCOMPARE(theWindow->windowTitle(), EVKGetProgramCaption());
    QCOMPARE(theWindow->property("is_evk_secondary"), QVariant(false));
    QVERIFY(!theWindow->property("evkcomputerkey").toString().isEmpty());

    // Another main window: the monitor only; no login screen, no login.
    QMainWindow other;
    other.setObjectName("other");
    // The record of login screen calls is emptied first, so that an empty string afterwards speaks
    // for this one initialisation.
    guitest::loginScreenCalls().clear();
    EVKMainObjectInit(&other);
    QCOMPARE(guitest::loginScreenCalls(), QString());
    QVERIFY(EVKRequest::IsSessionIdle(0));
}

// The status strip and the connection state are static members of EVKRequest. Building and
// deleting a second window must leave both with the first window, which the request dispatched
// afterwards proves by reaching its foreground part.
void TestGuiMainWindow::anotherWindowLeavesTheSession()
{
    delete new EVKMainWindow;
    QVERIFY(EVKRequest::theEVKStatusBar[0]);
    ScriptedRequest::Trace trace;
    (new ScriptedRequest(theWindow, trace))->Dispatch();
    QTRY_VERIFY(trace.foreground);
    QVERIFY(EVKRequest::theConnected);
}

void TestGuiMainWindow::menuFromTheRegisteredOptions()
{
    QToolBox* box = theWindow->theLHSOptions;
    QCOMPARE(box->count(), 2); // the form's placeholder pages are gone
    QCOMPARE(box->itemText(0), QString("Users"));
    QCOMPARE(box->itemText(1), QString("Reports"));
    // The captions are read from the button widgets in child order, so the comparison covers the
    // order as well as the texts.
    QStringList captions;
    for (QPushButton* button : box->widget(0)->findChildren<QPushButton*>())
        captions << button->text();
    QCOMPARE(captions, (QStringList{"All users", "Groups", "Rights"}));
    const QList<QPushButton*> daily = box->widget(1)->findChildren<QPushButton*>();
    QCOMPARE(daily.size(), 1);
    QCOMPARE(daily.front()->styleSheet(), QString("text-align: left"));
    // A button without a focus policy leaves the keyboard focus where it is when clicked, for
    // example in an edit of the current page.
    QCOMPARE(daily.front()->focusPolicy(), Qt::NoFocus);

    theLoaderCalls.clear();
    // Button 1 of the first page is "Groups", so exactly one loader run with the key "groups" and
    // no arguments is expected.
    box->widget(0)->findChildren<QPushButton*>().at(1)->click();
    QCOMPARE(theLoaderCalls.size(), 1);
    QCOMPARE(theLoaderCalls[0].key, QString("groups"));
    QCOMPARE(theLoaderCalls[0].window, theWindow);
    QVERIFY(theLoaderCalls[0].args.empty());
    QVERIFY(theWindow->History().empty()); // a menu page is not recorded
}

void TestGuiMainWindow::historyByLoadMode_data()
{
    // The first character of a step is the page and the rest is the load mode, so "C-1" loads C
    // with mode -1. As the rows show, mode 1 adds an entry behind the current one, 2 and -1 put
    // the page in place of the current entry, and 0 loads without touching the history.
    QTest::addColumn<QStringList>("steps"); // "<page><mode>" per step; "<" back, ">" forward
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("backEnabled");
    QTest::addColumn<bool>("forwardEnabled");
    QTest::newRow("three new pages") << QStringList{"A1", "B1", "C1"} << QStringList{"A", "B", "C"} << 2 << true << false;
    // The position runs 2, 1, 0. The entries stay, so forward is possible and back is not.
    QTest::newRow("back twice") << QStringList{"A1", "B1", "C1", "<", "<"} << QStringList{"A", "B", "C"} << 0 << false
                                << true;
    // Going back twice leads to position 0. D then cuts off B and C and becomes entry 1, with
    // nothing left to go forward to.
    QTest::newRow("a new page after going back drops the rest")
        << QStringList{"A1", "B1", "C1", "<", "<", "D1"} << QStringList{"A", "D"} << 1 << true << false;
    QTest::newRow("replace") << QStringList{"A1", "B1", "C2"} << QStringList{"A", "C"} << 1 << true << false;
    QTest::newRow("replace into an empty history") << QStringList{"A2"} << QStringList{"A"} << 0 << false << false;
    // Going back from B leads to A at position 0, which C replaces. The entry B behind it
    // survives, so forward stays enabled.
    QTest::newRow("update the current entry") << QStringList{"A1", "B1", "<", "C-1"} << QStringList{"C", "B"} << 0 << false
                                              << true;
    QTest::newRow("drop the last of one") << QStringList{"A1", "A3"} << QStringList{} << -1 << true << false;
    QTest::newRow("revisit changes nothing") << QStringList{"A1", "B1", "C0"} << QStringList{"A", "B"} << 1 << true
                                             << false;
    QTest::newRow("a page without loader is recorded") << QStringList{"A1", "X1"} << QStringList{"A", "X"} << 1 << true
                                                       << false;
}

void TestGuiMainWindow::historyByLoadMode()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, history);
    QFETCH(int, position);
    QFETCH(bool, backEnabled);
    QFETCH(bool, forwardEnabled);
    // A window of its own for each row gives an empty history to start from.
    EVKMainWindow window;
    // The position is static and so shared by all windows. It still holds the value of the
    // previous row or test and has to be reset together with the new window.
    EVKMainWindow::theNavigationPos = 0;
    theLoaderCalls.clear();
    for (const QString& step : steps) {
        if (step == "<")
            window.OnBack();
        else if (step == ">")
            window.OnForward();
        else
            window.MakeRHSLoadRequest(page(qPrintable(step.left(1))), step.mid(1).toInt());
    }
    QCOMPARE(historyPages(window), history);
    QCOMPARE(EVKMainWindow::theNavigationPos, position);
    QCOMPARE(window.theBackAction->isEnabled(), backEnabled);
    QCOMPARE(window.theForwardAction->isEnabled(), forwardEnabled);
    // Every step with a loader loaded its page, with the window and the entry's vector.
    if (!theLoaderCalls.isEmpty()) {
        // In the row with "X" the last recorded load is still that of A, because X has no loader
        // to record anything.
        QCOMPARE(theLoaderCalls.last().window, &window);
        QCOMPARE(EVKArgs::NamedArg(theLoaderCalls.last().args, "page", true), theLoaderCalls.last().key);
    }
}

void TestGuiMainWindow::backAndForward()
{
    EVKMainWindow window;
    EVKMainWindow::theNavigationPos = 0;
    for (const char* key : {"A", "B", "C"})
        window.MakeRHSLoadRequest(page(key), 1);
    theLoaderCalls.clear();
    // The position starts at 2. Two steps back load B and A, the third finds nothing and loads
    // nothing, and the step forward loads B again: three loads from four calls, ending at position
    // 1.
    window.OnBack();
    window.OnBack();
    window.OnBack(); // nowhere to go
    window.OnForward();
    QStringList loaded;
    for (const LoaderCall& call : theLoaderCalls)
        loaded << call.key;
    QCOMPARE(loaded, (QStringList{"B", "A", "B"}));
    QCOMPARE(historyPages(window), (QStringList{"A", "B", "C"}));
    QCOMPARE(EVKMainWindow::theNavigationPos, 1);
}

void TestGuiMainWindow::aDirtyPageAsksBeforeItIsLeft()
{
    EVKMainWindow window;
    EVKMainWindow::theNavigationPos = 0;
    window.MakeRHSLoadRequest(page("A"), 1);

    // Confirmed (the test mode answers OK): the flag clears, also with nowhere to go.
    EVKSetRHSDirty(&window, true);
    QVERIFY(window.IsRHSDirty());
    // With A as the only entry there is no page to go back to, yet the question is asked and its
    // answer clears the flag.
    window.OnBack();
    QVERIFY(!window.IsRHSDirty());

    // Refused: page, history, position and flag stay.
    msgboxtestmode = false;
    // B becomes entry 1, so OnBack has a page to go to, and a position that is still 1 afterwards
    // can only come from the refusal.
    window.MakeRHSLoadRequest(page("B"), 1);
    window.SetRHSDirty(true);
    QString asked;
    // Has to be set up before OnBack, which does not return until the modal box is closed. The
    // step then runs from inside the box's own event loop, reads the text and presses Cancel.
    guitest::when([] { return guitest::activeModal<MsgBox>() != nullptr; },
                  [&asked] {
                      MsgBox* box = guitest::activeModal<MsgBox>();
                      asked = box->text->text();
                      box->buttonCancel->click();
                  });
    theLoaderCalls.clear();
    window.OnBack();
    // Switched back on before the checks, because a failing check leaves the function at once and
    // later tests would then meet real modal boxes.
    msgboxtestmode = true;
    QCOMPARE(asked, QString("Unsaved changes on this page will be discarded"));
    QVERIFY(window.IsRHSDirty());
    QCOMPARE(EVKMainWindow::theNavigationPos, 1);
    QVERIFY(theLoaderCalls.isEmpty());
    window.SetRHSDirty(false);
}

// Switching a page to read-only disables the input widgets below it but not the labels, which
// would otherwise be greyed out. The page is neither shown nor part of the window; the enabled
// state can be read all the same.
void TestGuiMainWindow::writablePages()
{
    QWidget pageWidget;
    QLineEdit* edit = new QLineEdit(&pageWidget);
    QPushButton* button = new QPushButton(&pageWidget);
    QLabel* caption = new QLabel("Name", &pageWidget);
    theWindow->SetRHSWritable(&pageWidget, false);
    QVERIFY(!edit->isEnabled());
    QVERIFY(!button->isEnabled());
    QVERIFY(caption->isEnabled());
    theWindow->SetRHSWritable(&pageWidget, true);
    QVERIFY(edit->isEnabled() && button->isEnabled());
}

void TestGuiMainWindow::positionRecordedAtTheNextTick()
{
    const QString prefix = "recent/mainwindow/";
    // Removes the whole "recent" group, so a value found later must have been written after this
    // call.
    const auto clearStore = [&prefix] {
        EVKSettings settings;
        settings.remove("recent");
    };
    // Opens the settings anew for each read. An invalid variant means that the key is not stored,
    // which a plain toInt() would turn into 0.
    const auto stored = [&prefix](const char* key) {
        EVKSettings settings;
        return settings.value(prefix + key);
    };
    clearStore();
    // Earlier tests may have moved or resized the window and left this static flag set, so it is
    // cleared before checking that an idle tick writes nothing.
    EVKMainWindow::posChangePending = false;
    theWindow->On5SecondTimer();
    QVERIFY(!stored("x").isValid()); // nothing moved, nothing written

    theWindow->showNormal();
    theWindow->setGeometry(40, 60, 700, 500);
    theWindow->move(45, 65);
    QVERIFY(EVKMainWindow::posChangePending);
    theWindow->On5SecondTimer();
    // Compared with geometry() and not with 45 and 65, because move() places the window including
    // its frame while geometry() leaves the frame out.
    QCOMPARE(stored("x").toInt(), theWindow->geometry().x());
    QCOMPARE(stored("y").toInt(), theWindow->geometry().y());
    QCOMPARE(stored("width").toInt(), 700);
    QCOMPARE(stored("height").toInt(), 500);
    QCOMPARE(stored("maximised").toBool(), false);
    // The store is emptied without moving the window. If the first tick had not reset the pending
    // flag, the second one would write the values again.
    clearStore();
    theWindow->On5SecondTimer();
    QVERIFY(!stored("x").isValid()); // written once per change

    theWindow->showMaximized();
    QTRY_VERIFY(theWindow->isMaximized());
    // Set by hand, so that the write does not depend on which move or resize events maximising has
    // sent.
    EVKMainWindow::posChangePending = true;
    theWindow->On5SecondTimer();
    QCOMPARE(stored("maximised").toBool(), true);
    QCOMPARE(stored("width").toInt(), theWindow->geometry().width());
    theWindow->showNormal();
}

void TestGuiMainWindow::copyTakesTheFocusedEditsSelection()
{
    QLineEdit* edit = new QLineEdit("copy this text", theWindow->primaryWidget);
    QLineEdit* secret = new QLineEdit("hidden", theWindow->primaryWidget);
    secret->setEchoMode(QLineEdit::Password);
    QPushButton* button = new QPushButton("not an edit", theWindow->primaryWidget);
    // Children added to a window that is already visible stay hidden until they are shown, and a
    // hidden widget cannot receive the focus.
    for (QWidget* widget : std::initializer_list<QWidget*>{edit, secret, button})
        widget->show();
    theWindow->activateWindow();
    // focusWidget() only reports a widget of the active window, so the window is made active
    // explicitly and does not rely on the window system.
    QApplication::setActiveWindow(theWindow);

    edit->setFocus();
    QTRY_VERIFY2(QApplication::focusWidget() == edit,
                 QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    // Four characters from index 5 of "copy this text" are "this".
    edit->setSelection(5, 4);
    QApplication::clipboard()->setText("before");
    theWindow->OnCopy();
    QCOMPARE(QApplication::clipboard()->text(), QString("this"));

    // Neither a button nor a password edit may change the clipboard, so it keeps "this" from the
    // step before. The password text is selected first, so an empty selection cannot be the
    // reason.
    for (QWidget* focused : std::initializer_list<QWidget*>{button, secret}) {
        if (QLineEdit* line = qobject_cast<QLineEdit*>(focused))
            line->selectAll();
        focused->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), focused);
        theWindow->OnCopy();
        QCOMPARE(QApplication::clipboard()->text(), QString("this"));
    }
    delete edit;
    delete secret;
    delete button;
}

void TestGuiMainWindow::lineEditRepolishedWhenItsAcceptabilityChanges()
{
    QLineEdit* edit = new QLineEdit(theWindow->primaryWidget);
    guitest::PolishCounter* style = new guitest::PolishCounter;
    edit->setStyle(style);
    SetupLineEdit(edit, "^[0-9]+$");
    QCOMPARE(edit->property("prevAcceptable").toBool(), false);
    // Taken after the set-up, which may polish the edit itself, so that only the changes of text
    // below are counted.
    const int before = style->polished;
    // The empty text did not match the pattern and "12" does, so the state flips and the style is
    // applied once more. Emptying the edit further down flips it back, which makes two.
    edit->setText("12");
    QCOMPARE(edit->property("prevAcceptable").toBool(), true);
    QCOMPARE(style->polished, before + 1);
    edit->setText("123"); // still acceptable: no re-polish
    QCOMPARE(style->polished, before + 1);
    edit->setText("");
    QCOMPARE(style->polished, before + 2);
    // The edit goes first, since it still refers to the style.
    delete edit;
    delete style; // a widget does not own its style
}

void TestGuiMainWindow::loginScreenHidesMenusAndStrip()
{
    // Children of a hidden window always report that they are not visible, and the checks below
    // would then prove nothing.
    theWindow->show();
    theWindow->ShowLoginScreen();
    QVERIFY(!theWindow->menuBar()->isVisible());
    QVERIFY(!theWindow->statusBar()->isVisible());
    QVERIFY(!theWindow->splitter2->isVisible());
    // Hiding the login screen loads the first page again, and clearing the list makes that load
    // entry 0.
    theLoaderCalls.clear();
    theWindow->HideLoginScreen();
    QVERIFY(theWindow->menuBar()->isVisible());
    QVERIFY(theWindow->statusBar()->isVisible());
    QVERIFY(theWindow->splitter2->isVisible());
    QCOMPARE(theLoaderCalls.value(0).key, QString("start"));
}

void TestGuiMainWindow::freeFunctionsReachTheWindow()
{
    // A label deep in the window serves as the starting point: the free functions are given any
    // object of a page and have to find the window from there.
    QLabel* inside = new QLabel(theWindow->primaryWidget);
    QCOMPARE(EVKGetRHSPane(inside), theWindow->splitter2);
    QCOMPARE(EVKGetRHSWidget(inside), static_cast<QWidget*>(nullptr));
    EVKSetNextSelectionId(inside, "row-7");
    QCOMPARE(theWindow->NextSelectionId(), QString("row-7"));
    QCOMPARE(EVKGetNetworkAccessManager(inside), theWindow->GetNetworkAccessManager());
    theLoaderCalls.clear();
    EVKLoadRHS(inside, "daily");
    QCOMPARE(theLoaderCalls.value(0).key, QString("daily"));
    EVKShowWidgetInRightPane(inside, {}); // not available in the base window: logged, not fatal
    theWindow->SetWidgetReadOnly(inside, true);
    EVKHideActivePage(inside);
    QVERIFY(!theWindow->theRHSPane->isVisible());
    // The pane is shown again for the tests that follow.
    theWindow->theRHSPane->show();
    QVERIFY(theWindow->IsUserAuthorised(42));
    QVERIFY(!theWindow->AnyUnsavedChanges());
    delete inside;

    // An object outside any framework main window reaches nothing; with two main windows on its
    // parent chain it belongs to the nearer one.
    QMainWindow plain;
    QLabel* elsewhere = new QLabel(&plain);
    QMainWindow* nested = new QMainWindow(theWindow);
    QLabel* deep = new QLabel(nested);
    QCOMPARE(EVKGetMainObject(deep), nested);
    QCOMPARE(EVKGetMainObject(elsewhere), &plain);
    // Deletes the label with it, because nested is its parent.
    delete nested;
    QCOMPARE(EVKGetRHSPane(elsewhere), static_cast<QWidget*>(nullptr));
    QCOMPARE(EVKGetNetworkAccessManager(elsewhere), static_cast<QNetworkAccessManager*>(nullptr));
}

void TestGuiMainWindow::requestsLightTheStripAndOneBusyCursor()
{
    EVKStatusBar* strip = EVKRequest::theEVKStatusBar[0];
    QVERIFY(strip);
    QCOMPARE(strip->parentWidget(), theWindow->statusBar());
    // The first request's background part waits at this gate, which keeps the session busy for as
    // long as the test needs. The gate and both traces live on the stack, so the test waits for
    // the session to become idle before it ends.
    QSemaphore gate;
    ScriptedRequest::Trace first;
    ScriptedRequest::Trace second;
    (new ScriptedRequest(theWindow, first, &gate))->Dispatch();
    (new ScriptedRequest(theWindow, second))->Dispatch();
    // Checked without letting events run in between: the light is on as soon as Dispatch has
    // returned.
    QCOMPARE(imageOf(strip->theWorking->icon(), 16), resourceImage("Light_Green_Round_16_n_p.png"));
    // The status-text requests dispatched ahead have finished; the light and cursor stay.
    QTRY_VERIFY(first.backgroundStarted);
    // Gives events time to run, so that a finished request which wrongly switched the light off
    // would be noticed.
    QTest::qWait(50);
    QCOMPARE(imageOf(strip->theWorking->icon(), 16), resourceImage("Light_Green_Round_16_n_p.png"));
    QCOMPARE(overrideShape(), Qt::WaitCursor);
    // Two requests are under way, but they share one entry on the cursor stack.
    QCOMPARE(EVKWaitCursor::theStackCount, 1);

    // A known text, so that the empty label at the end shows that the finished requests cleared
    // it.
    strip->theLabel->setText("stale");
    gate.release();
    QTRY_VERIFY(second.deleted);
    QTRY_VERIFY(EVKRequest::IsSessionIdle(0));
    QCOMPARE(imageOf(strip->theWorking->icon(), 16), resourceImage("blank_16.png"));
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(EVKWaitCursor::theStackCount, 0);
    QCOMPARE(strip->theLabel->text(), QString());
    QCOMPARE(strip->stackedWidget->currentWidget(), strip->theBlankProgressPage);
}

// An abort or a cancellation comes from the user, who needs no box to learn of it. The strip shows
// the error text in every row.
void TestGuiMainWindow::aFailedRequestIsShownInTheStripAndABox_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("boxShown");
    QTest::newRow("a failure") << "Disk full" << true;
    QTest::newRow("aborted") << "Aborted" << false;
    QTest::newRow("cancelled") << "Cancelled by user" << false;
}

void TestGuiMainWindow::aFailedRequestIsShownInTheStripAndABox()
{
    QFETCH(QString, error);
    QFETCH(bool, boxShown);
    EVKStatusBar* strip = EVKRequest::theEVKStatusBar[0];
    // A marker text tells "no box at all" apart from a box with an empty text.
    msgboxtesttext = "untouched";
    ScriptedRequest::Trace trace;
    (new ScriptedRequest(theWindow, trace, nullptr, error))->Dispatch();
    QTRY_VERIFY(trace.deleted);
    QTRY_VERIFY(EVKRequest::IsSessionIdle(0));
    QCOMPARE(msgboxtesttext, boxShown ? error : QString("untouched"));
    QCOMPARE(strip->theLabel->text(), error);
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestGuiMainWindow::theActivityButtonAborts()
{
    QSemaphore gate;
    ScriptedRequest::Trace running;
    ScriptedRequest::Trace waiting;
    (new ScriptedRequest(theWindow, running, &gate))->Dispatch();
    // The first request must have begun its background part before the click, as the click removes
    // requests that have not started yet.
    QTRY_VERIFY(running.backgroundStarted);
    (new ScriptedRequest(theWindow, waiting))->Dispatch();
    EVKRequest::theEVKStatusBar[0]->theWorking->click();
    // A plain check without waiting: the request is gone by the time click() returns.
    QVERIFY(waiting.deleted);
    QVERIFY(!waiting.backgroundStarted);
    gate.release();
    // The request already at work is not torn down; it still reaches its foreground part once the
    // gate opens.
    QTRY_VERIFY(running.foreground);
}

void TestGuiMainWindow::statusTextsKeepTheirOrder()
{
    EVKStatusBar* strip = EVKRequest::theEVKStatusBar[0];
    QSemaphore gate;
    ScriptedRequest::Trace running;
    (new ScriptedRequest(theWindow, running, &gate))->Dispatch();
    QTRY_VERIFY(running.backgroundStarted);
    // The text is sent as a request and queues up behind the running one, so it appears only after
    // the gate has been opened.
    EVKSetStatusBarText(theWindow, "Saved");
    EVKSetStatusBarText(theWindow, QString()); // leaves the text
    QTest::qWait(50);
    QVERIFY(strip->theLabel->text() != "Saved"); // not before the running request is done
    gate.release();
    QTRY_VERIFY(EVKRequest::IsSessionIdle(0));
    QCOMPARE(strip->theLabel->text(), QString("Saved"));

    // A fresh strip starts without its design texts.
    EVKStatusBar fresh;
    QCOMPARE(fresh.theLabel->text(), QString());
    QCOMPARE(fresh.theStatusText->text(), QString());
    QCOMPARE(fresh.stackedWidget->currentWidget(), fresh.theBlankProgressPage);
}

void TestGuiMainWindow::selectionCount_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("shown");
    // With nothing selected the suffix is dropped too and the label is empty. One item takes the
    // singular, five take the plural.
    QTest::newRow("none") << 0 << "";
    QTest::newRow("one") << 1 << "1 item selected (of 9)";
    QTest::newRow("five") << 5 << "5 items selected (of 9)";
}

void TestGuiMainWindow::selectionCount()
{
    QFETCH(int, count);
    QFETCH(QString, shown);
    // The suffix is appended as given, so the caller supplies the blank in front of it.
    EVKRequest::SetSelectionCount(theWindow->primaryWidget, count, " (of 9)");
    QCOMPARE(EVKRequest::theEVKStatusBar[0]->theSelectionCount->text(), shown);
}

void TestGuiMainWindow::connectionPicture()
{
    EVKStatusBar* strip = EVKRequest::theEVKStatusBar[0];
    QTRY_COMPARE(imageOf(strip->theConnectedPixLabel->pixmap(Qt::ReturnByValue)), resourceImage("Network_Drive_16_n_p.png"));
    // The client socket reports from its own thread.
    std::thread([this] { EVKSetStatusConnected(theWindow, false); }).join();
    // The flag is already changed when the other thread ends, but widgets may only be touched in
    // the main thread. The picture therefore follows through the event loop and is waited for.
    QVERIFY(!EVKRequest::theConnected);
    QTRY_COMPARE(imageOf(strip->theConnectedPixLabel->pixmap(Qt::ReturnByValue)), resourceImage("Disconnect_Network_16_n_p.png"));
    // Called from the main thread, where the picture changes before the call returns. It also
    // leaves the strip connected for the later tests.
    EVKSetStatusConnected(theWindow, true);
    QCOMPARE(imageOf(strip->theConnectedPixLabel->pixmap(Qt::ReturnByValue)), resourceImage("Network_Drive_16_n_p.png"));
}

void TestGuiMainWindow::fileAndCompressionProgress()
{
    EVKStatusBar& strip = *EVKRequest::theEVKStatusBar[0];
    const int block = CommonSocket::theSendBlockSize;

    // A single file of exactly one send block gets no progress bar, only its name. One byte more,
    // as in the next call, brings up the bar.
    strip.OnFileProgress("small.bin", 10, block, 1, 1);
    QCOMPARE(strip.stackedWidget->currentWidget(), strip.theBlankProgressPage);
    QCOMPARE(strip.theLabel->text(), QString("small.bin"));

    strip.OnFileProgress("large.bin", 1000, block + 1, 1, 1);
    QCOMPARE(strip.stackedWidget->currentWidget(), strip.page);
    QCOMPARE(strip.theMainProgressBar->minimum(), 1);
    QCOMPARE(strip.theMainProgressBar->maximum(), block + 1);
    QCOMPARE(strip.theMainProgressBar->value(), 1000);

    // The second of three files switches to the page with two bars.
    strip.OnFileProgress("two.bin", 5, 10, 2, 3);
    QCOMPARE(strip.stackedWidget->currentWidget(), strip.page_2);
    strip.OnCompressProgress(3, 8);
    QCOMPARE(strip.theSecondProgressBar->maximum(), 8);
    QCOMPARE(strip.theSecondProgressBar->value(), 3);
    QVERIFY(strip.theSecondProgressBar->styleSheet().contains("#CCCCFF"));
    QCOMPARE(strip.stackedWidget->currentWidget(), strip.page_2); // compression changes no page

    // With the last file complete the strip returns to the single bar, which now counts files: 3
    // of 3, not 10 of 10.
    strip.OnFileProgress("three.bin", 10, 10, 3, 3);
    QCOMPARE(strip.stackedWidget->currentWidget(), strip.page);
    QCOMPARE(strip.theMainProgressBar->maximum(), 3);
    QCOMPARE(strip.theMainProgressBar->value(), 3);
    RaiseStackPageWith(strip.theBlankProgress);
}

void TestGuiMainWindow::stageProgress()
{
    EVKStatusBar& strip = *EVKRequest::theEVKStatusBar[0];
    // No percentage and no item count give the bar a maximum of 0, which Qt draws as a moving busy
    // bar.
    std::vector<QString> busy{"pct=0", "items=0", "stage=Waiting"};
    EVKRequest::SetProgress(theWindow, busy);
    QCOMPARE(strip.stackedWidget->currentWidget(), strip.page);
    QCOMPARE(strip.theMainProgressBar->maximum(), 0); // a busy bar
    QCOMPARE(strip.theLabel->text(), QString("Waiting"));

    EVKSetStatusProgress(theWindow, 0, 10, "Reading");
    QCOMPARE(strip.stackedWidget->currentWidget(), strip.page);
    // The item being worked on is counted in full: item 0 of 10 shows 10 percent, and item 5
    // further down shows 60.
    QCOMPARE(strip.theMainProgressBar->value(), 10);
    QCOMPARE(strip.theLabel->text(), QString("Reading"));
    // Overwritten by hand, so that a repeated call which set the text again would show.
    strip.theLabel->setText("unchanged");
    EVKSetStatusProgress(theWindow, 0, 10, "Reading"); // the same percentage: nothing new
    QCOMPARE(strip.theLabel->text(), QString("unchanged"));
    EVKSetStatusProgress(theWindow, 5, 10, "Reading");
    QCOMPARE(strip.theMainProgressBar->value(), 60);
    // A negative item ends the display: the blank page comes up and the label is hidden. The test
    // shows the label again for those after it.
    EVKSetStatusProgress(theWindow, -1, 10, "Reading");
    QCOMPARE(strip.stackedWidget->currentWidget(), strip.theBlankProgressPage);
    QVERIFY(strip.theLabel->isHidden());
    strip.theLabel->show();
}

void TestGuiMainWindow::databaseNameAfterLogin()
{
    // The same digest is stored with the user and sent with the login, so the two match.
    const QString digest = EVKLoginPasswordDigest("dora", "pass");
    const QString id = ServerFixture::addUser("dora", digest, "y");
    EVKLoginRequest::Factory(theWindow, ServerFixture::args({{"mode", "login"},
                                                             {"username", "dora"},
                                                             {"usersamname", QString()},
                                                             {"build_number", "1"},
                                                             {"clienttime", "2026-01-01T00:00:00"},
                                                             {"password", digest}}));
    QTRY_COMPARE(theWindow->property("evkloggedindbid").toString(), id);
    QTRY_VERIFY(EVKRequest::IsSessionIdle(0));
    const QString shown = EVKRequest::theEVKStatusBar[0]->theDBNameLabel->text();
    QVERIFY2(shown.startsWith("vorntest") && shown.contains('@') && shown == shown.toLower(), qPrintable(shown));
    // The title shows the user name in capitals, while EVKGetLoggedInName returns it as it was
    // entered.
    QVERIFY(theWindow->windowTitle().contains("  --  User: DORA"));
    QVERIFY(theWindow->optionsChange_PasswordAction->isEnabled());
    QCOMPARE(EVKGetLoggedInName(theWindow->primaryWidget), QString("dora"));
    QCOMPARE(EVKGetLoggedInId(nullptr), id);
    QVERIFY(EVKIsLoggedInAdmin(theWindow->primaryWidget) == theWindow->property("evkloggedinisadmin").toBool());
}

void TestGuiMainWindow::synchronisingPanelInTheWindowsCorner()
{
    QLabel* owner = new QLabel(theWindow->primaryWidget);
    SynchronousDlg panel(QString(), owner);
    // The panel attaches itself to the main window and not to the label it was given, so deleting
    // the label at the end does not take the panel with it.
    QCOMPARE(panel.parentWidget(), theWindow);
    QVERIFY(panel.windowFlags().testFlag(Qt::SplashScreen));
    QVERIFY(panel.testAttribute(Qt::WA_ShowWithoutActivating));
    const QRect frame = theWindow->geometry();
    // QRect::right() is left + width - 1. For a window at 40 with a width of 700 it is 739, and a
    // panel 200 wide then starts at 539 and ends at 738, just inside the window.
    QCOMPARE(panel.geometry().left(), frame.right() - panel.geometry().width());
    QCOMPARE(panel.geometry().top(), frame.bottom() - panel.geometry().height());
    QCOMPARE(QString(panel.theError), QString("working"));
    QCOMPARE(panel.label->text(), QString("Synchronizing..."));
    delete owner;
}

// Last: the left pane's flag is never cleared.
void TestGuiMainWindow::withoutLeftPane()
{
    EVKNoLeftPane();
    theSecondWindow = new EVKMainWindow;
    theSecondWindow->resize(800, 600);
    theSecondWindow->show();
    QVERIFY(!theSecondWindow->theMainLeftFrame->isVisible());
    // The window is 800 wide, so more than 700 for the right pane means that the left one takes up
    // no room. The layout settles only after showing, hence the wait.
    QTRY_VERIFY(theSecondWindow->theRHSPane->width() > 700);
}

QTEST_MAIN(TestGuiMainWindow)
#include "tst_guimainwindow.moc"
