// Database objects of a window program against a framework server in the same process: the
// fetch, the update with its files, second step and automatic integration, notifications to the
// session's frames and the program, the About box, the synchronising panel, and the page frame.

#include "guidispatcher.h"
#include "guitest.h"
#include "serverfixture.h"
#include "testframework.h"
#include "testhooks.h"

#include "evk/client/aboutdlg.h"
#include "evk/client/dbobject.h"
#include "evk/client/dbobjectrequest.h"
#include "evk/client/evkmainwindow.h"
#include "evk/client/evkrequest.h"
#include "evk/client/frame.h"
#include "evk/client/msgbox.h"
#include "evk/client/synchronousdlg.h"
#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evkmessagetype.h"
#include "evk/evkcommon/evksettings.h"

#include <QAction>
#include <QDate>
#include <QMenu>
#include <QPointer>
#include <QtTest>

#include <new>

namespace {
using Answer = GuiDispatcher::Answer;

// A database object on a widget of the main window, recording what reached it.
class TestObject : public QWidget, public DBObject
{
public:
    // The object hands itself to DBObject as its widget, so destroying it ends both the widget and
    // the database object.
    explicit TestObject(QWidget* parent, bool builtin = false)
        : QWidget(parent)
        , DBObject(this, QString())
        , theBuiltin(builtin)
    {
    }

    // Returning false makes FetchMore() send nothing, even though args has been filled by then.
    bool ArgsForFetchMore(std::vector<QString>& args) override
    {
        args = {QStringLiteral("object_id=31")};
        return theFetchable;
    }
    void FetchResult(const std::vector<QString>&, const EVKParsedArgs& reply) override
    {
        fetched << reply.NamedScalar(QStringLiteral("title"), true);
    }
    QString GetObjectName() override { return QStringLiteral("TestObject"); }
    void UpdateResult(const std::vector<QString>&, const EVKParsedArgs& reply) override
    {
        updated << reply.NamedScalar(QStringLiteral("status"), true);
    }
    // The base class goes first, so a raised count means its own failure handling has returned.
    void Failed() override
    {
        DBObject::Failed();
        ++failures;
    }
    // Decides the message type of the object's commands: true sends eMsgDBObjectEVKBuiltin, false
    // eMsgDBObject.
    bool IsEVKBuiltinFunction() override { return theBuiltin; }

    QStringList fetched;
    QStringList updated;
    int failures = 0;
    bool theFetchable = true;

private:
    bool theBuiltin;
};

// A page frame inside a container frame, recording notifications.
class TestFrame : public Frame
{
public:
    using Frame::Frame;
    // Stores the number of notification types in the reply, one entry for each call, so {1} means
    // a single call that carried one type.
    void HandleNotification(const EVKParsedArgs& reply) override
    {
        notified << reply.NamedVector(QStringLiteral("notification_type")).size();
    }
    bool HasSearchTab() override { return true; }
    void OnSelectionChanged() override {}
    QList<int> notified;
};

// The hooks below are free functions with no test object at hand, so they record into these
// globals. init() clears the first three before each test. The context menu list and the two
// counters carry over, so a test clears the list itself or compares a counter with its earlier
// value.
QStringList theNotifications;   // EVKNotification: the reply's notification ids
QStringList theSentFiles;       // EVKClientSendFiles: the files named
QString theSendFilesFailure;    // what EVKClientSendFiles answers
QStringList theContextMenus;    // EVKMakeContextMenu: the container names
int theSearchTabsMade = 0;
int theSearchTabsClosed = 0;

// The pointer refers to an element of the static snapshot, which the next call replaces: use it
// before calling again. It is null when nothing has been logged.
const GuiDispatcher::Command* lastCommand()
{
    static QList<GuiDispatcher::Command> commands;
    commands = GuiDispatcher::Commands();
    return commands.isEmpty() ? nullptr : &commands.last();
}

// The fixed values matter to the integration tests: project_id=2 and object_id=31 are the update's
// own ids, which differ from those in the replies, so it shows which of the two were passed on.
// The extra items come after them.
std::vector<QString> updateArgs(const QString& action, const std::vector<QString>& extra = {})
{
    std::vector<QString> args{"action=" + action, "status=draft", "object_type=7", "object_id=31", "project_id=2"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}
}

void EVKNotification(const std::vector<QString>&, const EVKParsedArgs& reply)
{
    for (const QString& id : reply.NamedVector(QStringLiteral("notification_id")))
        theNotifications << id;
}

// The file is recorded before the failure is decided, so theSentFiles also names a file whose
// sending failed. A default-constructed EVKError stands for success.
EVKError EVKClientSendFiles(const EVKParsedArgs& args, DBObjectRequest*)
{
    theSentFiles << args.NamedScalar(QStringLiteral("file"), true);
    if (!theSendFilesFailure.isEmpty())
        return EVKError(theSendFilesFailure, QStringLiteral("sendfiles.cpp"), 3);
    return EVKError();
}

void EVKMakeContextMenu(Frame*, const QString& containerName, QMenu*)
{
    theContextMenus << containerName;
}

// The frame is the tab's parent, so a tab that is still open is deleted along with its frame.
QWidget* EVKCreateSearchTab(Frame* frame)
{
    ++theSearchTabsMade;
    return new QWidget(frame);
}

// Deleting the tab also takes it out of its parent's list of children, so the frame does not
// delete it a second time.
void EVKCloseSearchTab(QWidget* tab)
{
    ++theSearchTabsClosed;
    delete tab;
}

class TestGuiDBObjects : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { ServerFixture::stop(); }
    void init();
    void cleanup() { guitest::cancelPending(); }

    void fetchReachesTheObject();
    void builtinObjectsUseTheirOwnMessage();
    void aDestroyedObjectHearsNothing();
    void aNewObjectAtTheSameAddressIsAnother();
    void updateFollowedByItsIntegration_data();
    void updateFollowedByItsIntegration();
    void notificationsOfAFirstStepArriveAfterAFailure();
    void filesSentAroundCheckin();
    void notificationFetch();
    void aboutBoxShowsOnceTheServerAnswers();
    void aboutReplyWithoutServerVersionIsReported();
    void synchronisingPanelCancelled();
    void synchronisingPanelCall();
    void searchTabAndItsSwitch();
    void contextMenuFilledByTheProgram();

private:
    EVKMainWindow* theWindow = nullptr;
};

// The server starts without a login, so the command log holds no login entry and the tests can
// compare its size and order exactly. With msgboxtestmode on, they read reported errors from
// msgboxtesttext.
void TestGuiDBObjects::initTestCase()
{
    guitest::startWindowProgramWithServer(false);
    theWindow = qobject_cast<EVKMainWindow*>(theEVKMainObject);
    QVERIFY(theWindow);
    msgboxtestmode = true;
}

// Waits for the session to be idle before clearing anything: a request left over from the previous
// test could otherwise still log a command or deliver a notification into the fresh state.
// gNoAutoIntegrate is reset because one row of the update test turns it on.
void TestGuiDBObjects::init()
{
    QTRY_VERIFY(EVKRequest::IsSessionIdle(0));
    GuiDispatcher::ClearAnswers();
    GuiDispatcher::ClearCommands();
    msgboxtesttext.clear();
    theNotifications.clear();
    theSentFiles.clear();
    theSendFilesFailure.clear();
    gNoAutoIntegrate = false;
}

void TestGuiDBObjects::fetchReachesTheObject()
{
    // The command carries no action, so the answer is stored under an empty one:
    // "20|testobject|fetchmore|".
    GuiDispatcher::SetAnswer(eMsgDBObject, "testobject", "fetchmore", "", Answer{{"title=Pump 4"}});
    TestObject object(theWindow->primaryWidget);
    object.FetchMore(&object, {"extra=1"});
    QTRY_COMPARE(object.fetched, QStringList{"Pump 4"});
    const GuiDispatcher::Command* command = lastCommand();
    QVERIFY(command);
    QCOMPARE(command->type, int(eMsgDBObject));
    QCOMPARE(command->args.NamedScalar("widgetname", true), QString("testobject"));
    QCOMPARE(command->args.NamedScalar("phase", true), QString("fetchmore"));
    // This id comes from ArgsForFetchMore() and extra from the list given to FetchMore(): the
    // command must contain both.
    QCOMPARE(command->args.NamedScalar("object_id", true), QString("31"));
    QCOMPARE(command->args.NamedScalar("extra", true), QString("1"));
    QVERIFY(command->args.HasNamedArg("computer_key"));

    // Nothing to fetch: nothing sent.
    object.theFetchable = false;
    object.FetchMore(&object, {});
    // Nothing signals that a command was not sent, so the test gives it 50 ms to appear; the count
    // of 1 is the first fetch.
    QTest::qWait(50);
    QCOMPARE(GuiDispatcher::Commands().size(), 1);
}

// The answer is stored under the built-in type alone. Sent as eMsgDBObject, the same command would
// find no entry and get an empty reply, so the title also proves which message was used.
void TestGuiDBObjects::builtinObjectsUseTheirOwnMessage()
{
    GuiDispatcher::SetAnswer(eMsgDBObjectEVKBuiltin, "testobject", "fetchmore", "", Answer{{"title=built in"}});
    TestObject object(theWindow->primaryWidget, true);
    object.FetchMore(&object, {});
    QTRY_COMPARE(object.fetched, QStringList{"built in"});
    QCOMPARE(lastCommand()->type, int(eMsgDBObjectEVKBuiltin));
}

void TestGuiDBObjects::aDestroyedObjectHearsNothing()
{
    // The hold keeps the reply back until the object is gone, so the order of deletion and reply
    // does not depend on timing.
    GuiDispatcher::SetAnswer(eMsgDBObject, "testobject", "fetchmore", "", Answer{{"title=late"}, QString(), true});
    TestObject* object = new TestObject(theWindow->primaryWidget);
    std::vector<QString> args{"widgetname=testobject", "phase=fetchmore"};
    DBObjectRequest* request = new DBObjectRequest(theWindow, args, object, object, QString());
    bool ok = false;
    // The request belongs to the window and outlives the object. Its ok signal shows that the
    // reply did arrive and was processed, so the test does not pass merely because the reply got
    // lost. The lambda refers to a local, which is why the test waits for the signal before it
    // returns.
    connect(request, &DBObjectRequest::ok, [&ok](std::vector<QString>, EVKParsedArgs) { ok = true; });
    request->Dispatch();
    QTRY_VERIFY(GuiDispatcher::Holding());
    delete object; // also the request's widget
    GuiDispatcher::Release();
    QTRY_VERIFY(ok);
    QTRY_VERIFY(EVKRequest::IsSessionIdle(0));
}

// Comparing pointers cannot tell the two objects apart, since the second is built in the storage
// of the first while the first one's reply is held. Identity() can: the reply belongs to the old
// number and must not reach the new object, although the address matches.
void TestGuiDBObjects::aNewObjectAtTheSameAddressIsAnother()
{
    GuiDispatcher::SetAnswer(eMsgDBObject, "testobject", "fetchmore", "", Answer{{"title=for the first"}, QString(), true});
    alignas(TestObject) unsigned char storage[sizeof(TestObject)];
    TestObject* first = new (storage) TestObject(theWindow->primaryWidget);
    const int firstIdentity = first->Identity();
    first->FetchMore(first, {});
    QTRY_VERIFY(GuiDispatcher::Holding());
    // Placement new needs explicit destructor calls. They also take the widget out of its parent,
    // which would otherwise later try to delete memory on the stack.
    first->~TestObject();
    TestObject* second = new (storage) TestObject(theWindow->primaryWidget);
    QCOMPARE(static_cast<void*>(second), static_cast<void*>(storage));
    // The difference is exactly 1 only if no other database object is created between the two.
    QCOMPARE(second->Identity(), firstIdentity + 1);
    GuiDispatcher::Release();
    QTRY_VERIFY(EVKRequest::IsSessionIdle(0));
    QVERIFY(second->fetched.isEmpty());
    second->~TestObject();
}

void TestGuiDBObjects::updateFollowedByItsIntegration_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("extra");    // further update arguments
    QTest::addColumn<QStringList>("reply");    // the first command's reply
    QTest::addColumn<bool>("noAutoIntegrate"); // gNoAutoIntegrate
    QTest::addColumn<QStringList>("commands"); // the actions that reached the server, type 20 and 21 as "21:<action>"
    QTest::addColumn<QStringList>("integration"); // name=value items the integration must carry
    QTest::addColumn<QStringList>("absent");      // names it must not carry
    QTest::addColumn<QString>("result");          // what UpdateResult saw: the last command's reply
    // The update went out with project_id=2, but the reply names projects 4 and 5. The integration
    // must carry project_id:0=4 and project_id:1=5 and no plain project_id, so the ids of the
    // reply replace those of the update. The status is dropped as well.
    QTest::newRow("rename with two objects")
        << "rename" << QStringList{} << QStringList{"project_id:0=4", "project_id:1=5", "object_id:0=40", "object_id:1=50",
                                                    "object_type:0=7", "object_type:1=8"}
        << false << QStringList{"rename", "integrate"}
        << QStringList{"widgetname=multiconfirm", "project_id:0=4", "project_id:1=5", "object_id:1=50", "object_type:0=7",
                       "autointegrate=y", "phase=update"}
        << QStringList{"status", "project_id", "selectpendingprojectcontent"} << "integrated";
    // The reply's names lose their added_ prefix on the way: added_project_id:0=9 becomes
    // project_id:0=9. The update's own object_id=31 must not go along, or the integration would
    // name an object that was not added.
    QTest::newRow("a new folder takes the added objects")
        << "newfolder" << QStringList{} << QStringList{"added_project_id:0=9", "added_object_id:0=90", "added_object_type:0=3"}
        << false << QStringList{"newfolder", "integrate"}
        << QStringList{"project_id:0=9", "object_id:0=90", "object_type:0=3", "autointegrate=y"}
        << QStringList{"status", "object_id"} << "integrated";
    // With force=y the first command is followed by the same action as type 21, and only then by
    // the integration. Here status=draft is kept and autointegrate is missing, the reverse of the
    // rename row.
    QTest::newRow("a forced leave: second step, no automatic integration")
        << "leave" << QStringList{"force=y"} << QStringList{} << false << QStringList{"leave", "21:leave", "integrate"}
        << QStringList{"selectpendingprojectcontent=y", "status=draft"} << QStringList{"autointegrate"} << "integrated";
    // The reply names no objects, so the integration asks for the pending content instead of
    // listing ids.
    QTest::newRow("join selects the pending content")
        << "join" << QStringList{} << QStringList{} << false << QStringList{"join", "integrate"}
        << QStringList{"selectpendingprojectcontent=y", "autointegrate=y"} << QStringList{} << "integrated";
    // The reply names a project, as in the first row, so it is the switch alone that stops the
    // integration. UpdateResult() then sees the first reply, "stored".
    QTest::newRow("switched off") << "rename" << QStringList{} << QStringList{"project_id:0=4"} << true
                                  << QStringList{"rename"} << QStringList{} << QStringList{} << "stored";
    QTest::newRow("an action without integration") << "approve" << QStringList{} << QStringList{} << false
                                                   << QStringList{"approve"} << QStringList{} << QStringList{} << "stored";
}

// Each row runs one update and compares the whole chain of commands it caused. The first answer
// ends with status=stored and the integration's with status=integrated, so the status that
// UpdateResult() saw tells which reply it was given. The type 21 command has no entry in the table
// and gets an empty reply.
void TestGuiDBObjects::updateFollowedByItsIntegration()
{
    QFETCH(QString, action);
    QFETCH(QStringList, extra);
    QFETCH(QStringList, reply);
    QFETCH(bool, noAutoIntegrate);
    QFETCH(QStringList, commands);
    QFETCH(QStringList, integration);
    QFETCH(QStringList, absent);
    QFETCH(QString, result);
    gNoAutoIntegrate = noAutoIntegrate;
    GuiDispatcher::SetAnswer(eMsgDBObject, "testobject", "update", action, Answer{reply + QStringList{"status=stored"}});
    // The integration is sent for the widget multiconfirm, not for the test object, so it needs an
    // entry of its own.
    GuiDispatcher::SetAnswer(eMsgDBObject, "multiconfirm", "update", "integrate", Answer{{"status=integrated"}});
    TestObject object(theWindow->primaryWidget);
    object.theUpdateArgs = updateArgs(action, std::vector<QString>(extra.begin(), extra.end()));
    object.DoUpdate(&object);
    QVERIFY(object.UpdateStarted());
    // The list must hold exactly one item: UpdateResult() is called once for the whole chain, not
    // once for each command.
    QTRY_COMPARE(object.updated, QStringList{result});
    QTRY_VERIFY(EVKRequest::IsSessionIdle(0));

    QStringList seen;
    // A forced leave reads "leave", "21:leave", "integrate"; the prefix tells the second step from
    // the first, which has the same action.
    for (const GuiDispatcher::Command& command : GuiDispatcher::Commands())
        seen << (command.type == eMsgDBObjectPhase2 ? "21:" : "") + command.args.NamedScalar("action", true);
    QCOMPARE(seen, commands);
    if (integration.isEmpty())
        return;
    const GuiDispatcher::Command* last = lastCommand();
    QCOMPARE(last->type, int(eMsgDBObject));
    std::vector<QString> items;
    // The raw arguments are split back into "name=value" strings, so a wanted item such as
    // object_id:1=50 is compared with its index and value.
    EVKArgs::FromByteArray(last->args.Raw(), items);
    for (const QString& item : integration)
        QVERIFY2(std::find(items.begin(), items.end(), item) != items.end(), qPrintable(item));
    for (const QString& name : absent)
        QVERIFY2(!EVKArgs::HasNamedArg(items, name), qPrintable(name));
}

// The checkout succeeds and brings notifications, then its integration is refused. The
// notifications must still be delivered, since the first step did take place on the server, while
// the object hears of one failure and no result.
void TestGuiDBObjects::notificationsOfAFirstStepArriveAfterAFailure()
{
    QFrame container(theWindow->primaryWidget);
    container.setObjectName("container");
    TestFrame* frame = new TestFrame(&container);
    GuiDispatcher::SetAnswer(eMsgDBObject, "testobject", "update", "checkout",
                             Answer{{"notification_id:0=5", "notification_id:1=6", "notification_type:0=moved"}});
    GuiDispatcher::SetAnswer(eMsgDBObject, "multiconfirm", "update", "integrate", Answer{{}, "Integration refused"});
    TestObject object(theWindow->primaryWidget);
    object.theUpdateArgs = updateArgs("checkout");
    object.DoUpdate(&object);
    QTRY_COMPARE(theNotifications, (QStringList{"5", "6"}));
    // One call with one notification type, although the reply had two ids; the program's hook
    // received both of those.
    QCOMPARE(frame->notified, QList<int>{1});
    QCOMPARE(object.failures, 1);
    QVERIFY(object.updated.isEmpty());
    QCOMPARE(msgboxtesttext, QString("Integration refused"));
}

void TestGuiDBObjects::filesSentAroundCheckin()
{
    GuiDispatcher::SetAnswer(eMsgDBObject, "testobject", "update", "checkin", Answer{});
    TestObject object(theWindow->primaryWidget);
    object.theUpdateArgs = updateArgs("checkin", {"file=/tmp/drawing.pdf"});
    object.DoUpdate(&object);
    // The empty answer has no status, so the count of results is compared and not their text.
    QTRY_COMPARE(object.updated.size(), 1);
    QCOMPARE(theSentFiles, QStringList{"/tmp/drawing.pdf"});

    // A file that cannot be sent fails the update before anything reaches the server.
    GuiDispatcher::ClearCommands();
    theSendFilesFailure = "File error";
    object.DoUpdate(&object);
    QTRY_COMPARE(object.failures, 1);
    QCOMPARE(msgboxtesttext, QString("File error"));
    QVERIFY(GuiDispatcher::Commands().isEmpty());
}

void TestGuiDBObjects::notificationFetch()
{
    // This request names no widget, so its key is "20||notify|getnotification".
    GuiDispatcher::SetAnswer(eMsgDBObject, "", "notify", "getnotification", Answer{{"notification_id:0=77"}});
    EVKNotificationCallback(0);
    QTRY_COMPARE(theNotifications, QStringList{"77"});
}

void TestGuiDBObjects::aboutBoxShowsOnceTheServerAnswers()
{
    // The library's about information is empty: four values logged as missing.
    TestFramework::freshLog(EVKLog::Err);
    // The answer is held so that the test can look at the dialog while the server's version is
    // still unknown.
    GuiDispatcher::SetAnswer(eMsgDBObject, "aboutdlg", "fetchmore", "", Answer{{"serverversion=7.1"}, QString(), true});
    theWindow->OnHelpAbout();
    QPointer<AboutDlg> about = theWindow->findChild<AboutDlg*>();
    QVERIFY(about);
    // Long lines are wrapped onto indented follow-up lines, at a blank.
    QString log = TestFramework::logTexts(EVKLog::GetLogFilePath()).join('\n').replace("\n     ", "") + '\n';
    log.remove(' ');
    for (const char* name : {"product", "copyrightstartyear", "clientversion", "icon"})
        QVERIFY2(log.contains(QStringLiteral("***:EVKArgs::NamedArgmissingexpected:%1\n").arg(name)), qPrintable(log));
    QCOMPARE(about->theProductLabel->text(), QString());
    QCOMPARE(about->theClientVersionLabel->text(), QString("Client Version "));
    const QString year = QString::asprintf("%4.4d", QDate::currentDate().year());
    // The start year is one of the missing values, so only the dash and the current year are
    // compared.
    QVERIFY2(about->theCopyrightLabel->text().contains("-" + year), qPrintable(about->theCopyrightLabel->text()));
    QVERIFY(about->theIconLabel->pixmap(Qt::ReturnByValue).isNull()); // no icon named
    QCOMPARE(about->minimumSize(), about->maximumSize());

    QTRY_VERIFY(GuiDispatcher::Holding());
    // Checked while the command is held; after Release() the dialog may appear at any moment.
    QVERIFY(!about->isVisible()); // not before the server's version is there
    GuiDispatcher::Release();
    QTRY_VERIFY(about->isVisible());
    QCOMPARE(about->theServerVersionLabel->text(), QString("Server Version 7.1"));
    QCOMPARE(lastCommand()->args.NamedScalar("widgetname", true), QString("aboutdlg"));

    about->close();
    // The QPointer turns null when the dialog is destroyed, which may happen only once the event
    // loop runs again, hence the retry.
    QTRY_VERIFY(!about); // closing frees it
}

void TestGuiDBObjects::aboutReplyWithoutServerVersionIsReported()
{
    GuiDispatcher::SetAnswer(eMsgDBObject, "aboutdlg", "fetchmore", "", Answer{{"other=1"}});
    theWindow->OnHelpAbout();
    QPointer<AboutDlg> about = theWindow->findChild<AboutDlg*>();
    QTRY_COMPARE(msgboxtesttext, QString("Internal error missing scalar serverversion"));
    QVERIFY(!about->isVisible());
    // The dialog was never shown, so no closing will free it; the test has to.
    delete about;

    // The program goes on: the next request is answered.
    GuiDispatcher::SetAnswer(eMsgDBObject, "testobject", "fetchmore", "", Answer{{"title=after"}});
    TestObject object(theWindow->primaryWidget);
    object.FetchMore(&object, {});
    QTRY_COMPARE(object.fetched, QStringList{"after"});
}

void TestGuiDBObjects::synchronisingPanelCancelled()
{
    GuiDispatcher::SetAnswer(eMsgDBObject, "sync", "hold", "", Answer{{}, QString(), true});
    // The panel gets an owner of its own, and the block below ends the panel before that owner is
    // deleted.
    QLabel* owner = new QLabel(theWindow->primaryWidget);
    {
        SynchronousDlg panel(QString(), owner);
        panel.theMsgType = EVKMessageType(eMsgDBObject);
        panel.theArgs = {"widgetname=sync", "phase=hold"};
        // Exec() does not return until the call is over, so the click has to come from a timer
        // that runs inside its loop. It waits for the hold, so that the cancel meets a command
        // already running on the server.
        guitest::when([] { return GuiDispatcher::Holding(); }, [&panel] { panel.theBtnCancel->click(); });
        QVERIFY(!panel.Exec());
        QCOMPARE(QString(panel.theError), QString("Cancelled by user"));
    }
    // The request was aborted: it ends although the server still holds the command.
    QTRY_VERIFY(EVKRequest::IsSessionIdle(0));
    // Shows that the client became idle by giving up the request, not because the server had
    // answered.
    QVERIFY(GuiDispatcher::Holding());
    QCOMPARE(msgboxtesttext, QString()); // an aborted call shows no box
    // Needed before the next test: a command still held would keep later ones waiting.
    GuiDispatcher::Release();
    delete owner;
}

// Runs both outcomes of a blocking call. Success returns true and leaves the answer in theReply;
// failure returns false, with the server's text in theError.
void TestGuiDBObjects::synchronisingPanelCall()
{
    GuiDispatcher::SetAnswer(eMsgDBObject, "sync", "fetchmore", "", Answer{{"value=12"}});
    GuiDispatcher::SetAnswer(eMsgDBObject, "sync", "update", "", Answer{{}, "Locked by another user"});
    SynchronousDlg good(QString(), theWindow);
    good.theMsgType = EVKMessageType(eMsgDBObject);
    good.theArgs = {"widgetname=sync", "phase=fetchmore"};
    QVERIFY(good.Exec());
    QCOMPARE(good.theReply.NamedScalar("value", true), QString("12"));

    SynchronousDlg bad(QString(), theWindow);
    bad.theMsgType = EVKMessageType(eMsgDBObject);
    bad.theArgs = {"widgetname=sync", "phase=update"};
    QVERIFY(!bad.Exec());
    QCOMPARE(QString(bad.theError), QString("Locked by another user"));
    QCOMPARE(msgboxtesttext, QString("Locked by another user")); // reported, as the call belongs to a window
}

void TestGuiDBObjects::searchTabAndItsSwitch()
{
    // Opens new settings for each reading, so the value comes from what was stored and not from an
    // object kept by the test.
    const auto stored = [] {
        EVKSettings settings;
        return settings.value("pov/showsearchbar");
    };
    {
        // A choice stored earlier would hide the default that the test is about to check.
        EVKSettings settings;
        settings.remove("pov/showsearchbar");
    }
    QAction action(theWindow);
    action.setCheckable(true);
    Frame::SetSearchAction(theWindow, &action);
    QVERIFY(action.isChecked()); // no stored choice: on

    QFrame container(theWindow->primaryWidget);
    TestFrame* first = new TestFrame(&container);
    TestFrame* second = new TestFrame(&container);
    // Remembered because the counter runs on across tests; only its increase by one counts.
    const int made = theSearchTabsMade;
    first->OnShowSearchTab();
    QCOMPARE(theSearchTabsMade, made + 1);
    QCOMPARE(Frame::theFrameWithSearchTab_[0].data(), first);
    QCOMPARE(stored().toBool(), true);

    // The switch off: no tab, but the frame still offers one, and off is stored.
    action.setChecked(false);
    first->OnCloseSearchTab();
    second->OnShowSearchTab();
    QCOMPARE(theSearchTabsMade, made + 1);
    QCOMPARE(Frame::theFrameForSearchTab_[0].data(), second);
    QVERIFY(!Frame::theSearchTab);
    QCOMPARE(stored().toBool(), false);

    // Closing always stores off and unchecks, also without a tab.
    action.setChecked(true);
    second->OnCloseSearchTab();
    QVERIFY(!action.isChecked());
    QCOMPARE(stored().toBool(), false);

    // The frame that shows the tab goes: no entry is left pointing at it.
    action.setChecked(true);
    Frame::ShowSearchTab(theWindow);
    QCOMPARE(Frame::theFrameWithSearchTab_[0].data(), second);
    // Deleting the frame removes it from the container, which will not delete it again. Both
    // static entries must become null by themselves, or the next call would use a destroyed frame.
    delete second;
    QVERIFY(!Frame::theFrameWithSearchTab_[0]);
    QVERIFY(!Frame::theFrameForSearchTab_[0]);
    Frame::CloseSearchTab(theWindow); // nothing to close
    // The action is a local variable, so it is withdrawn before it goes out of scope.
    Frame::SetSearchAction(theWindow, nullptr);
}

void TestGuiDBObjects::contextMenuFilledByTheProgram()
{
    QFrame container(theWindow->primaryWidget);
    container.setObjectName("orders");
    // The inner frame is itself a Frame inside a QFrame. The search for the container must pass
    // over it and go on to orders, whose name the program's hook then receives.
    QFrame* inner = new TestFrame(&container);
    TestFrame* frame = new TestFrame(inner); // a frame inside a frame still finds the container
    QCOMPARE(frame->GetContainerFrame(), &container);
    theContextMenus.clear();
    frame->ShowContextMenu(QPoint(5, 5));
    QCOMPARE(theContextMenus, QStringList{"orders"});
    QMenu* menu = frame->findChild<QMenu*>();
    QVERIFY(menu);
    // The menu is still open after ShowContextMenu() has returned; left open, it could take the
    // input of whatever runs next.
    menu->close();
}

QTEST_MAIN(TestGuiDBObjects)
#include "tst_guidbobjects.moc"
