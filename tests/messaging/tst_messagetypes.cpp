// Message types and their names, the command table and the dispatcher registry.

#include "testframework.h"

#include "evk/evkcomms/evkdispatchthread.h"
#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evkmessagetype.h"
#include "evk/evkcommon/evkparsedargs.h"
#include "evk/evkcommon/messagedispatcher.h"

#include <QtTest>

#include <memory>

namespace {
// A dispatcher that says which factory made it and overrides one of the virtual handlers.
class TaggedDispatcher : public MessageDispatcher
{
public:
    // The tag is the only addition to the base class; factoryChoice() reads it to learn which
    // factory was picked.
    TaggedDispatcher(const EVKParsedArgs& args, std::vector<QString>& response, const QString& peer, const EVKNODE& node,
                     EVKDispatchThread& thread, const QString& tag)
        : MessageDispatcher(args, response, peer, node, thread)
        , theTag(tag)
    {
    }
    // A pointer to a virtual member calls the override of the object's real class, so a table
    // entry that names the base member still ends up here.
    void DBObjectCmd() override { EVKArgs::MakeArg(SQLResult(), QStringLiteral("ran"), QStringLiteral("override")); }
    // Second() and First() are not virtual and do not exist in the base class; they are reached
    // through handler pointers registered in commandTable(). Their different answers tell which
    // registration is in force.
    void Second() { EVKArgs::MakeArg(SQLResult(), QStringLiteral("ran"), QStringLiteral("second")); }
    void First() { EVKArgs::MakeArg(SQLResult(), QStringLiteral("ran"), QStringLiteral("first")); }

    const QString theTag;
};

// The factory signature has no parameter for a tag, so the tag is a template argument and each
// letter yields a function of its own. The caller owns the returned object; the tests put it
// straight into a unique_ptr.
template <char Tag>
MessageDispatcher* tagged(const EVKParsedArgs& args, std::vector<QString>& response, const QString& peer, const EVKNODE& node,
                          EVKDispatchThread& thread)
{
    return new TaggedDispatcher(args, response, peer, node, thread, QString(QChar(Tag)));
}

// Turns a letter read at run time into one of the functions fixed at compile time. Any letter
// other than A or B gives the factory for C.
EVKDispatcherFactory factoryFor(char tag)
{
    switch (tag) {
    case 'A': return tagged<'A'>;
    case 'B': return tagged<'B'>;
    default: return tagged<'C'>;
    }
}

// Runs one command of the type through a dispatcher of the default factory.
std::vector<QString> dispatch(int type)
{
    // The thread is not started; the dispatcher's constructor just needs a reference to one.
    // Thread, arguments and response are declared before the dispatcher, so they are destroyed
    // after it and its references stay valid throughout.
    EVKDispatchThread thread(true, EVKNODE(1, QStringLiteral("key")), QString(), QString());
    EVKParsedArgs args;
    std::vector<QString> response;
    std::unique_ptr<MessageDispatcher> dispatcher(tagged<'A'>(args, response, QString(), EVKNODE(1, QStringLiteral("key")), thread));
    dispatcher->Dispatch(EVKMessageType(type));
    return dispatcher->SQLResult();
}
}

// Names, handlers and factories registered by one test are still there for the next, so each test
// uses numbers of its own: 3001 for names, 3100 for handlers, 10100 and up for factories. No test
// registers 3200, which noHandlerFailsTheCommand() relies on.
class TestMessageTypes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void frameworkNames_data();
    void frameworkNames();
    void numbersFromEveryArgumentType();
    void declarationsAreSnapshots();
    void factoryChoice_data();
    void factoryChoice();
    void commandTable();
    void noHandlerFailsTheCommand();
    void noCaseKeys();
};

void TestMessageTypes::initTestCase()
{
    TestFramework::init(); // EVKInit registers the framework's types
}

void TestMessageTypes::frameworkNames_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");
    // The position in the array is the message number, so eMsgPing is 2 and eMsgDBObject is 20. A
    // nullptr marks a number without a name (7, 16 and 17); taking one out would shift every later
    // name.
    const char* const names[] = {"eMsgError", "eMsgResultSet", "eMsgPing", "eMsgExample", "eMsgLogin", "eMsgUserExample",
                                 "eMsgListUsers", nullptr, "eMsgUpdateUser", "eMsgListUser", "eMsgConsole", "eMsgAbort",
                                 "eMsgSetupFileTransfer", "eMsgFileTransfer", "eMsgSendFileAsBase64Block", "eMsgTest",
                                 nullptr, nullptr, "eMsgEmptyFileTransfer", "eMsgNop", "eMsgDBObject", "eMsgDBObjectPhase2",
                                 "eMsgSendFileAsBase64Epilog", "eMsgDBObjectEVKBuiltin", "eMsgEmittableResult"};
    // The upper limit is the last index of the array and has to change together with it.
    for (int number = 0; number <= 24; ++number) {
        const QString name = names[number] ? QString::fromLatin1(names[number]) : QStringLiteral("Message not known to this node");
        QTest::addRow("%d", number) << number << name;
    }
    QTest::newRow("1000") << 1000 << "Message not known to this node";
}

void TestMessageTypes::frameworkNames()
{
    QFETCH(int, number);
    QFETCH(QString, name);
    const EVKMessageType type(number);
    QCOMPARE(type.number(), number);
    QCOMPARE(type.name(), name);
}

void TestMessageTypes::numbersFromEveryArgumentType()
{
    QCOMPARE(EVKMessageType(short(-1)).number(), -1);
    // Wider arguments are reduced to 32 bits: 4294967301 is 2^32 + 5 and leaves 5. The unsigned
    // 4294967295 on the next line is 2^32 - 1 and reads as -1.
    QCOMPARE(EVKMessageType(4294967301UL).number(), 5);
    QCOMPARE(EVKMessageType(4294967295U).number(), -1);
    QCOMPARE(EVKMessageType(eMsgPing).name(), QString("eMsgPing"));
    QCOMPARE(EVKMessageType(eMsgAPIOperation).number(), 6145);
}

void TestMessageTypes::declarationsAreSnapshots()
{
    EVKMessageType::DeclareMessage(3001, QStringLiteral("first"));
    // The name is taken when the object is made, so declaring the number again changes the objects
    // made later and not this one.
    const EVKMessageType before(3001);
    EVKMessageType::DeclareMessage(3001, QStringLiteral("second"));
    const EVKMessageType after(3001);
    QCOMPARE(before.name(), QString("first"));
    QCOMPARE(after.name(), QString("second"));

    // The same number is the same key, whatever name it carries.
    std::map<EVKMessageType, int> table;
    table.emplace(before, 1);
    // emplace() does not overwrite, so the refused insertion leaves the value 1, which at() then
    // finds through the object with the other name.
    QVERIFY(!table.emplace(after, 2).second);
    QCOMPARE(table.at(after), 1);
}

void TestMessageTypes::factoryChoice_data()
{
    QTest::addColumn<QString>("ranges"); // "low-high:tag ..." relative to the row's base
    QTest::addColumn<int>("type");       // relative to the row's base
    QTest::addColumn<QString>("made");   // the tag, or empty for none
    // Both entries cover 7, and the narrower one wins although the wide one was registered first.
    QTest::newRow("single type beats its range") << "0-25:A 7-7:B" << 7 << "B";
    QTest::newRow("the range serves its other types") << "0-25:A 7-7:B" << 8 << "A";
    // Both ranges start at 0 and cover 20, so the upper end decides: 25 comes before 30. In the
    // next row 28 lies beyond 25, which leaves only B.
    QTest::newRow("of two ranges the smaller key") << "0-25:A 0-30:B" << 20 << "A";
    QTest::newRow("only the wider range") << "0-25:A 0-30:B" << 28 << "B";
    QTest::newRow("outside every range") << "0-25:A" << 40 << "";
    QTest::newRow("the same range again replaces") << "0-25:A 0-25:B" << 3 << "B";
}

void TestMessageTypes::factoryChoice()
{
    QFETCH(QString, ranges);
    QFETCH(int, type);
    QFETCH(QString, made);
    static int base = 10000;
    // Every row moves on by 100, and no row uses an offset above 40, so registrations from earlier
    // rows cannot answer for this one. The first row registers A for 10100 to 10125 and B for
    // 10107 alone, then asks for 10107.
    base += 100;
    for (const QString& range : ranges.split(QLatin1Char(' '))) {
        // "0-25:A" splits into "0", "25" and "A": low end, high end and tag.
        const QStringList parts = range.split(QRegularExpression(QStringLiteral("[-:]")));
        EVKRegisterDispatcherInstantiationFunc(factoryFor(parts[2].at(0).toLatin1()), base + parts[0].toInt(),
                                               base + parts[1].toInt());
    }
    EVKDispatchThread thread(true, EVKNODE(1, QStringLiteral("key")), QString(), QString());
    EVKParsedArgs args;
    std::vector<QString> response;
    std::unique_ptr<MessageDispatcher> dispatcher(
        EVKInstantiateMessageDispatcher(args, response, QStringLiteral("127.0.0.1"), base + type, EVKNODE(1, "key"), thread));
    if (made.isEmpty()) {
        // A type that no range covers gives a null pointer and not an exception, so the caller has
        // to check the result.
        QVERIFY(!dispatcher);
        return;
    }
    QVERIFY(dispatcher);
    // The cast holds because the factories registered in this row's block of numbers make nothing
    // but TaggedDispatcher objects.
    QCOMPARE(static_cast<TaggedDispatcher*>(dispatcher.get())->theTag, made);
    QCOMPARE(dispatcher->thePeerAddress, QString("127.0.0.1"));
    QCOMPARE(dispatcher->theNode, EVKNODE(1, "key"));
}

void TestMessageTypes::commandTable()
{
    // An empty result here means that a handler ran and added nothing; a type without a handler
    // throws instead.
    QVERIFY(dispatch(eMsgNop).empty());
    // Type 20's entry names the virtual member: the dispatcher's own class runs.
    QCOMPARE(dispatch(eMsgDBObject), std::vector<QString>{"ran=override"});

    // The cast turns a pointer to a member of the derived class into one of the base class.
    // Calling through it is valid only on an object that really is a TaggedDispatcher, which is
    // what dispatch() creates. The second registration for 3100 replaces the first.
    MessageDispatcher::AddCommandHandler(3100, static_cast<MessageDispatcher::Handler>(&TaggedDispatcher::First));
    MessageDispatcher::AddCommandHandler(3100, static_cast<MessageDispatcher::Handler>(&TaggedDispatcher::Second));
    QCOMPARE(dispatch(3100), std::vector<QString>{"ran=second"});
}

void TestMessageTypes::noHandlerFailsTheCommand()
{
    // 7 lies among the framework's own numbers but has no name there, while 3200 lies outside
    // them; both must fail in the same way. QFAIL is reached only if dispatch() returns normally.
    for (int type : {7, 3200}) {
        try {
            dispatch(type);
            QFAIL("a type without handler ran");
        } catch (const EVKError& error) {
            QVERIFY2(QString(error).startsWith(QStringLiteral("No handler for message type %1").arg(type)),
                     qPrintable(QString(error)));
        }
    }
}

void TestMessageTypes::noCaseKeys()
{
    std::map<QString, int, evknocase> keys;
    keys.emplace(QStringLiteral("Table"), 1);
    QVERIFY(!keys.emplace(QStringLiteral("TABLE"), 2).second);
    keys.emplace(QStringLiteral("Bravo"), 3);
    keys.emplace(QStringLiteral("alpha"), 4);
    // Ordinary ordering puts capitals first, so "Bravo" would lead; with case ignored, "alpha"
    // does. The map keeps the spelling inserted first, and "table" still finds the entry made as
    // "Table".
    QCOMPARE(keys.begin()->first, QString("alpha"));
    QCOMPARE(keys.at(QStringLiteral("table")), 1);
}

QTEST_GUILESS_MAIN(TestMessageTypes)
#include "tst_messagetypes.moc"
