// The built-in gesture data: the document of each macOS release, how the older ones differ, the
// lookups and their misses, and the fatal errors of a document that cannot be used.

#include "platformfakes.h"

#include "platform/systemversion.h"
#include "vorn-gestures/services/fatalerror.h"
#include "vorn-gestures/services/gesturedata.h"

#include <QThread>
#include <QtTest>

namespace {
// Takes the place of the platform's version query while a ScopedPlatformFake holds it, so the
// shared document can be loaded for a release the test machine does not run. The version is a
// public member because the test sets it before the first lookup.
class FakeSystemVersion : public SystemVersion
{
public:
    QVersionNumber theVersion{10, 14, 0};
    QVersionNumber version() const override { return theVersion; }
};

// Filled by recordFatal and read by the shared-document test, with no lock: that is sound only
// because the handler runs on the main thread, which the same test checks through theFatalThread.
QStringList theFatalErrors;
QThread* theFatalThread = nullptr;

// Appends instead of overwriting, so a second report of the same error would show up as a size of
// 2.
void recordFatal(const QString& text)
{
    theFatalErrors.append(text);
    theFatalThread = QThread::currentThread();
}

// A failed load does not stop here: the reason is printed and the unloaded data returned, so the
// caller then fails in its own comparisons. Tests about loading itself call load() directly.
GestureData loaded(int minor)
{
    GestureData data;
    if (!data.load(minor))
        qWarning() << "gesture data" << minor << "failed:" << data.fatalError();
    return data;
}

// The menu entries of every gesture that offer the action.
int menusOffering(const GestureData& data, const QString& action)
{
    // Counts gestures, not entries: a menu that listed the action twice would still add one.
    int count = 0;
    for (const QString& gesture : data.gestureNames())
        count += data.actionMenuItems(gesture).contains(action) ? 1 : 0;
    return count;
}
}

class TestGestureData : public QObject
{
    Q_OBJECT
private slots:
    void documentsByRelease_data();
    void documentsByRelease();
    void olderDocumentsDiffer();
    void lookups();
    void misses();
    void optionDefaults_data();
    void optionDefaults();
    void badDocuments_data();
    void badDocuments();
    void theSharedDocumentReportsItsFatalErrorOnTheMainThread();
};

// A release without a document of its own uses the nearest older one: 13 reads the 10_8 file and
// 15 reads the 10_14 file.
void TestGestureData::documentsByRelease_data()
{
    QTest::addColumn<int>("minor");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("dashboardNeedsAccessibility");
    QTest::addColumn<bool>("offersNotificationCenter");
    QTest::newRow("10.6") << 6 << ":/gesturedata/MacOSX/gesturedata-mac-10_6.json" << false << false;
    QTest::newRow("10.7") << 7 << ":/gesturedata/MacOSX/gesturedata-mac-10_7.json" << false << false;
    QTest::newRow("10.8") << 8 << ":/gesturedata/MacOSX/gesturedata-mac-10_8.json" << false << true;
    QTest::newRow("10.13") << 13 << ":/gesturedata/MacOSX/gesturedata-mac-10_8.json" << false << true;
    QTest::newRow("10.14") << 14 << ":/gesturedata/MacOSX/gesturedata-mac-10_14.json" << false << true;
    QTest::newRow("10.15") << 15 << ":/gesturedata/MacOSX/gesturedata-mac-10_14.json" << false << true;
}

void TestGestureData::documentsByRelease()
{
    QFETCH(int, minor);
    QFETCH(QString, path);
    QFETCH(bool, dashboardNeedsAccessibility);
    QFETCH(bool, offersNotificationCenter);
    // Checked before the load, so a wrong choice of file shows as two differing paths and not as a
    // failed count further down.
    QCOMPARE(GestureData::resourcePath(minor), path);
    GestureData data;
    QVERIFY2(data.load(minor), qPrintable(data.fatalError()));
    // The counts are the same for all six rows: an older release has shorter menus and other
    // defaults, but the same number of gestures and preferences.
    QCOMPARE(data.gestureNames().size(), 45);
    QCOMPARE(data.defaultPreferenceNames().size(), 61);
    QCOMPARE(actionOptionNames().size(), 22);
    QCOMPARE(data.actionDisplayName("zoom window"), QString("Maximize or restore window"));
    // False in all rows, while "zoom window" below is true in all of them, so the pair shows that
    // the answer depends on the action.
    QCOMPARE(data.actionRequiresAccessibility("dashboard"), dashboardNeedsAccessibility);
    QCOMPARE(data.actionRequiresAccessibility("zoom window"), true);
    QCOMPARE(menusOffering(data, "notification center") > 0, offersNotificationCenter);
    // Both forms of "notification center" are read, the missing comma between them included.
    const bool forms = minor >= 8;
    QCOMPARE(data.actionFormFileName("swipe two fingers left from edge", "notification center"),
             forms ? QString("notificationCenter_edgeSwipeLeft.ui") : QString());
    QCOMPARE(data.actionFormFileName("swipe two fingers right from edge", "notification center"),
             forms ? QString("notificationCenter_edgeSwipeRight.ui") : QString());

    // Raised once per gesture, not per menu action, so the final 45 proves that the loop body ran
    // for the whole gesture list.
    int actions = 0;
    for (const QString& gesture : data.gestureNames()) {
        for (const QString& action : data.actionMenuItems(gesture)) {
            // The "---" entry is part of the menus but is not required to have a display name.
            if (action != "---")
                QVERIFY2(!data.actionDisplayName(action).isEmpty(), qPrintable(gesture + ": " + action));
        }
        // Ties two parts of the document together: a gesture's default action has to be one that
        // the gesture itself allows.
        QVERIFY2(data.gestureAllowsAction(gesture, data.defaultGestureAction(gesture)), qPrintable(gesture));
        ++actions;
    }
    QCOMPARE(actions, 45);
}

void TestGestureData::olderDocumentsDiffer()
{
    // Each older document is compared with a newer one, so a difference is pinned from both sides:
    // the release that has it and the one that does not.
    const GestureData d14 = loaded(14), d8 = loaded(8), d7 = loaded(7), d6 = loaded(6);
    // 10.8: Accessibility for the eight window and system actions only.
    QCOMPARE(d14.actionRequiresAccessibility("click"), true);
    QCOMPARE(d8.actionRequiresAccessibility("click"), false);
    QCOMPARE(d8.actionRequiresAccessibility("app switcher"), true);
    // The menu of "tap" is equal in both, so the changed flag of "click" does not come from a
    // changed menu.
    QCOMPARE(d8.actionMenuItems("tap"), d14.actionMenuItems("tap"));
    // 10.7: no Notification Center.
    QCOMPARE(d7.actionMenuItems("tap").size(), 25);
    // Default action and preference change together: in 10.7 the edge swipe has no action and edge
    // swiping is off, in 10.8 it has one and is on.
    QCOMPARE(d7.defaultGestureAction("swipe two fingers left from edge"), QString("no action"));
    QCOMPARE(d8.defaultGestureAction("swipe two fingers left from edge"), QString("notification center"));
    QCOMPARE(d7.defaultGesturePreference("enable swiping from screen edge"), QVariant(false));
    QCOMPARE(d8.defaultGesturePreference("enable swiping from screen edge"), QVariant(true));
    // 10.6: no Launchpad, full screen, smart zoom nor spaces.
    QCOMPARE(d6.actionMenuItems("tap").size(), 22);
    // Left and up share one menu in 10.6 and still have different defaults, checked below: "app
    // switcher" for left and "show desktop" for up.
    QCOMPARE(d6.actionMenuItems("swipe four fingers left"), d6.actionMenuItems("swipe four fingers up"));
    QCOMPARE(d6.actionMenuItems("squeeze and splay"), (QStringList{"zoom", "zoom screen", "---", "no action"}));
    QCOMPARE(d6.defaultGestureAction("swipe four fingers left"), QString("app switcher"));
    QCOMPARE(d6.defaultGestureAction("swipe four fingers up"), QString("show desktop"));
    QCOMPARE(d6.defaultGestureAction("swipe three fingers up"), QString("swipe"));
    QCOMPARE(d6.defaultGestureAction("two finger double tap"), QString("no action"));
    // The last argument asks for a quiet lookup, since the miss is expected here. A missing option
    // gives an invalid QVariant, not a zero.
    QVERIFY(!d6.defaultActionOptionValue("swipe two fingers left", "speed", true).isValid());
    QCOMPARE(d7.defaultActionOptionValue("swipe two fingers left", "speed"), QVariant(qulonglong(50)));
    // The action keeps its key across releases and only the shown name differs, so code must
    // compare keys and never display names.
    QCOMPARE(d6.actionDisplayName("mission control"), QString("Expose"));
    QCOMPARE(d6.actionDisplayName("scroll"), QString("Scroll"));
    QCOMPARE(d7.actionDisplayName("scroll"), QString("Scroll & Swipe between pages"));
    QCOMPARE(d6.defaultGesturePreference("two finger double tap enabled"), QVariant(false));
    QCOMPARE(d7.defaultGesturePreference("two finger double tap enabled"), QVariant(true));
}

void TestGestureData::lookups()
{
    const GestureData data = loaded(14);
    const QStringList gestures = data.gestureNames();
    // With 45 names, mid(43) below returns the last two, so both ends of the order are fixed.
    QCOMPARE(gestures.mid(0, 4), (QStringList{"double tap", "drag", "force drag", "force press"}));
    QCOMPARE(gestures.mid(43), (QStringList{"two finger drag", "two finger tap"}));
    // The order follows character codes, with capitals ahead of small letters, which is why
    // "allowSwitching..." comes after "TEAPIonly".
    QCOMPARE(data.defaultPreferenceNames().mid(0, 3),
             (QStringList{"APIonly", "TEAPIonly", "allowSwitchingGesturesForSameFingers"}));
    QCOMPARE(data.gestureDisplayName("splay"), QString("Five Finger Splay"));
    QCOMPARE(data.gestureDisplayName("force drag"), QString("Force drag"));
    // An empty name means that nothing is chosen and gets a text of its own. It differs from an
    // unknown name, which gives an empty string and a warning in misses().
    QCOMPARE(data.gestureDisplayName(""), QString("<None>"));
    QCOMPARE(data.actionDisplayName(""), QString("<None>"));
    // The form depends on the gesture as well as the action: "click" has a special form for the
    // two finger tap and the general one for "tap".
    QCOMPARE(data.actionFormFileName("two finger tap", "click"), QString("click_twoFinger.ui"));
    QCOMPARE(data.actionFormFileName("tap", "click"), QString("click.ui"));
    // A known action may have no form. The result is the same empty string as for an unknown
    // action.
    QCOMPARE(data.actionFormFileName("tap", "look up in dictionary"), QString());
    QCOMPARE(data.actionMenuItems("rotate"), (QStringList{"rotate", "---", "no action"}));
    // The "---" entry is allowed because the menu of "rotate" lists it; "zoom" is not in that menu
    // and is refused.
    QVERIFY(data.gestureAllowsAction("rotate", "---"));
    QVERIFY(!data.gestureAllowsAction("rotate", "zoom"));
    QCOMPARE(data.defaultGesturePreference("force press activation pressure"), QVariant(qulonglong(55706)));
    QCOMPARE(data.defaultGesturePreference("tuio server host"), QVariant("127.0.0.1"));
    QCOMPARE(defaultRepositionCursor("click"), QVariant(false));
    QCOMPARE(defaultRepositionCursor("scroll"), QVariant(true));
    QCOMPARE(actionOptionNames().first(), QString("click using"));
    QCOMPARE(actionOptionNames().last(), QString("focus window under gesture"));
}

void TestGestureData::misses()
{
    const GestureData data = loaded(14);
    // ignoreMessage must come before the call it covers. Qt Test fails the function if the message
    // never arrives, so these lines also assert the warnings, to the exact text with the quotes
    // that qDebug puts around a QString.
    QTest::ignoreMessage(QtDebugMsg, "Warning: tried to get display name of non-existent gesture type: \"wiggle\"");
    QCOMPARE(data.gestureDisplayName("wiggle"), QString());
    QTest::ignoreMessage(QtDebugMsg, "Warning: tried to get display name of non-existent action: \"fly\"");
    QCOMPARE(data.actionDisplayName("fly"), QString());
    QTest::ignoreMessage(QtDebugMsg, "Warning: tried to get accessibility requirement of non-existent action: \"fly\"");
    QVERIFY(!data.actionRequiresAccessibility("fly"));
    QTest::ignoreMessage(QtDebugMsg, "Warning: tried to get default action for non-existent gesture type: \"wiggle\"");
    QCOMPARE(data.defaultGestureAction("wiggle"), QString());
    QTest::ignoreMessage(QtDebugMsg, "Warning: tried to get action menu items of non-existent gesture type: \"wiggle\"");
    QVERIFY(data.actionMenuItems("wiggle").isEmpty());
    QTest::ignoreMessage(QtDebugMsg, "Warning: tried to get form of non-existent action: \"fly\"");
    QCOMPARE(data.actionFormFileName("tap", "fly"), QString());
    // "speed" is a known action option of some gestures but no gesture preference: the two sets of
    // names are looked up separately.
    QTest::ignoreMessage(QtDebugMsg,
                         "Warning: tried to get the default value for non-existent gesture preference: \"speed\"");
    QVERIFY(!data.defaultGesturePreference("speed").isValid());
    QVERIFY(!data.actionRequiresAccessibility(""));
}

// The rows follow the order of the lookup: a value of the gesture's own, then the built-in one,
// then an invalid QVariant. "click nearest" is true for "tap", which has its own, and false for
// "drag", which falls back.
void TestGestureData::optionDefaults_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<QString>("option");
    QTest::addColumn<bool>("quiet");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QString>("message");
    QTest::newRow("the gesture's own") << "tap" << "click nearest" << false << QVariant(true) << "";
    QTest::newRow("built in") << "drag" << "click nearest" << false << QVariant(false) << "";
    QTest::newRow("a built-in integer") << "drag" << "force click pressure" << false << QVariant(55706) << "";
    QTest::newRow("none for the gesture") << "drag" << "finger to use" << false << QVariant()
                                          << "Warning: tried to get default value for option \"finger to use\" of "
                                             "gesture \"drag\" , which doesn't exist";
    QTest::newRow("none, quietly") << "drag" << "finger to use" << true << QVariant() << "";
    QTest::newRow("an unknown gesture") << "wiggle" << "speed" << false << QVariant()
                                        << "Warning: tried to get default value for option of non-existent gesture "
                                           "type: \"wiggle\"";
    QTest::newRow("an unknown gesture, quietly") << "wiggle" << "speed" << true << QVariant() << "";
}

void TestGestureData::optionDefaults()
{
    QFETCH(QString, gesture);
    QFETCH(QString, option);
    QFETCH(bool, quiet);
    QFETCH(QVariant, expected);
    QFETCH(QString, message);
    const GestureData data = loaded(14);
    // An empty message only means that none is demanded; a row with one fails if the warning stays
    // away.
    if (!message.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, qPrintable(message));
    QCOMPARE(data.defaultActionOptionValue(gesture, option, quiet), expected);
}

void TestGestureData::badDocuments_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("no JSON") << "{\"gestures\": " << "Failed to parse gesture data as json";
    QTest::newRow("an empty text") << "" << "Failed to parse gesture data as json";
    // The comma between the two objects is missing, yet the expected error is about the keys: the
    // reader accepts that gap, and the absent defaults are what fails.
    QTest::newRow("no defaults") << "{\"gestures\": {} \"actions\": {}}"
                                 << "Gesture data in json file does not contain necessary top level keys, cannot continue";
    // Valid JSON, but an array has no keys, so it ends in the same error as an object lacking one.
    QTest::newRow("an array") << "[1]"
                              << "Gesture data in json file does not contain necessary top level keys, cannot continue";
}

void TestGestureData::badDocuments()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    GestureData data;
    QVERIFY(!data.loadText(text));
    QCOMPARE(data.fatalError(), error);
    // After a failed load the lookups still work and find nothing.
    QCOMPARE(data.gestureNames(), QStringList());
}

// The free functions share one document that is loaded at first use, once per process. An earlier
// test that called gestureNames() would use up that load, so the other tests here work on
// GestureData objects of their own.
void TestGestureData::theSharedDocumentReportsItsFatalErrorOnTheMainThread()
{
    FakeSystemVersion version;
    // No document exists for 10.5, which makes the load fail.
    version.theVersion = QVersionNumber(10, 5, 8);
    // Declared after the fake it points to, so it is destroyed first.
    ScopedPlatformFake<SystemVersion> guard(&version);
    setFatalErrorHandler(recordFatal);
    QTest::ignoreMessage(QtCriticalMsg, "Error: No gesture data path found - is undefined for this platform.");
    // The first use from another thread: the load runs there, its report in the main thread.
    QThread* worker = QThread::create([] { gestureNames(); });
    worker->start();
    // This wait does not run the main thread's event loop, so a report queued to it can arrive
    // only in the QTRY_COMPARE below.
    QVERIFY(worker->wait(10000));
    delete worker;
    QTRY_COMPARE(theFatalErrors, QStringList{"Couldn't read gesture data json file"});
    QCOMPARE(theFatalThread, QThread::currentThread());
    // Loaded once: later lookups find nothing and report nothing again.
    QTest::ignoreMessage(QtDebugMsg, "Warning: tried to get display name of non-existent gesture type: \"tap\"");
    QCOMPARE(gestureDisplayName("tap"), QString());
    // Gives a second report, if one were queued, the chance to arrive before the count is checked.
    QCoreApplication::processEvents();
    QCOMPARE(theFatalErrors.size(), 1);
    setFatalErrorHandler(nullptr);
}

QTEST_GUILESS_MAIN(TestGestureData)
#include "tst_gesturedata.moc"
