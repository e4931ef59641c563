// The accessibility interface over AT-SPI on a private accessible desktop with a GTK window:
// the switch of the session's bus, hit tests to the deepest element, attributes, actions, focus
// and its notice, and the bad input (a hung or vanished application, a huge tree, a bus that
// goes away); onboard shown, hidden and toggled through a stand-in on the bus, and a hung one
// that the main thread never waits for.

#include "accessibilitydesktop.h"
#include "eventloopgaps.h"
#include "screenshot.h"

#include "platform/atspi/accessibilitynotice.h"
#include "platform/atspi/atspiaccessibility.h"
#include "platform/keyboard/onboardkeyboard.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QMessageBox>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <functional>
#include <memory>

namespace {
// The middle of kButton: 20 + 120 / 2 = 80 and 20 + 40 / 2 = 40. Moving the button in the window
// means changing both constants.
const QPoint kButtonCentre(80, 40);
const QRectF kButton(20, 20, 120, 40);
const QPoint kFieldCentre(100, 115);
// An upper bound, not a delay: the waits that use it end as soon as their condition holds.
constexpr int kGenerousMs = 10000;

// Runs requests that wait for their answer on a thread of their own, as the apps' workers do,
// while this thread's event loop runs on.
bool onWorker(std::function<bool()> work)
{
    bool result = false;
    std::unique_ptr<QThread> worker(QThread::create([&] { result = work(); }));
    worker->start();
    // Waiting through the event loop keeps this thread serving events while the worker blocks.
    // After 30 seconds it only warns.
    if (!QTest::qWaitFor([&] { return worker->isFinished(); }, 3 * kGenerousMs))
        qWarning() << "a request went on past its bounds";
    // The join has to come before the return: the worker writes to the local result through a
    // reference, and only after it has ended is reading that variable free of a race.
    worker->wait();
    return result;
}
}

// The slots run in the order of their declaration, and that order matters. The first needs the bus
// still off, aBusThatGoesAway() ends the use of the bus, withoutOnboard() expects an empty onboard
// record, and the last two use the onboard that onboardShownHiddenAndToggled() started.
class TestAtspiAccessibility : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void anOffBusIsSwitchedOnByTheTrustPrompt();
    void theButtonAtItsCentre();
    void itsWindowAndApplication();
    void pressClicksIt();
    void focusingTheFieldIsNoticed();
    void badElements_data();
    void badElements();
    void aHungApplicationCostsABoundedWait();
    void aVanishedApplication();
    void aHugeTreeIsWalkedWithinItsBounds();
    void aHungSwitchNeverHoldsTheMainThread();
    void aBusThatGoesAway();
    void withoutOnboard();
    void onboardShownHiddenAndToggled();
    void aHungOnboardNeverHoldsTheMainThread();
    void kbdviewerTogglesTheKeyboard();

private:
    AccessibilityElement at(const QPoint& point);
    QString text(const AccessibilityElement& element, const char* attribute);
    void restartWindow(const QStringList& arguments = {});
    static QMessageBox* visibleNotice();

    // Declared before theAx and so destroyed after it: the interface object never outlives the
    // desktop it talks to.
    AccessibilityDesktop theDesktop;
    std::unique_ptr<AtspiAccessibility> theAx;
};

QMessageBox* TestAtspiAccessibility::visibleNotice()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        // The notice is found by its object name, since the interface hands out no pointer to it.
        // A closed notice that still exists does not count.
        if (window->objectName() == QLatin1String("accessibilityRestartNotice") && window->isVisible())
            return qobject_cast<QMessageBox*>(window);
    }
    return nullptr;
}

void TestAtspiAccessibility::initTestCase()
{
    const QString missing = AccessibilityDesktop::missing();
    // A skip here, in initTestCase(), skips all the tests, so a machine without the needed
    // programs reports no failure.
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
    QVERIFY2(theDesktop.start(), qPrintable(theDesktop.error()));
    QVERIFY2(theDesktop.startWindow(), qPrintable(theDesktop.error()));
    // Made only once the desktop and its window run.
    theAx = std::make_unique<AtspiAccessibility>();
    theAx->bus().recheckMs = 0;
    theAx->reconnectMs = 0;
}

void TestAtspiAccessibility::cleanupTestCase()
{
    theAx.reset();
}

AccessibilityElement TestAtspiAccessibility::at(const QPoint& point)
{
    // A hit soon after the start can find nothing, or the window itself while its contents are not
    // there yet, so the hit is repeated until it lands below the window. On a timeout the last
    // element found, perhaps a null one, goes back and the caller's checks fail on it.
    AccessibilityElement element;
    // The window registers on the bus a moment after it shows.
    if (!QTest::qWaitFor([&] {
            return theAx->elementAtPosition(point, &element) == Accessibility::Success
                   && text(element, "AXRole") != QLatin1String("AXWindow");
        }, kGenerousMs))
        qWarning() << "no element below the window's at" << point;
    return element;
}

QString TestAtspiAccessibility::text(const AccessibilityElement& element, const char* attribute)
{
    QVariant value;
    // The error code is dropped on purpose of brevity for the callers: a failed call leaves the
    // value invalid, which reads as an empty string. Use copyAttributeValue() directly where an
    // error and an empty text must be told apart.
    theAx->copyAttributeValue(element, QString::fromLatin1(attribute), &value);
    return value.toString();
}

// The new window is another process with another pid, so elements and pids taken before the
// restart no longer apply and have to be fetched again with at().
void TestAtspiAccessibility::restartWindow(const QStringList& arguments)
{
    theDesktop.stopWindow();
    QVERIFY2(theDesktop.startWindow(arguments), qPrintable(theDesktop.error()));
}

void TestAtspiAccessibility::anOffBusIsSwitchedOnByTheTrustPrompt()
{
    AccessibilityElement element;
    // The state is polled because the reading of the switch may still be under way at the first
    // query.
    QTRY_COMPARE(theAx->bus().state(), AccessibilityBus::Off);
    QCOMPARE(theAx->elementAtPosition(kButtonCentre, &element), int(Accessibility::APIDisabled));
    QVERIFY(element.isNull());
    QVERIFY(theAx->systemWideElement().isNull());
    QVERIFY(!theAx->isAPIEnabled());

    // Trust is the X server's; the prompt switches the bus on and tells the user.
    QVERIFY(theAx->isProcessTrusted(true));
    // Being trusted already, the process is shown no prompt for trust; switching the bus on does
    // not count as one.
    QCOMPARE(theAx->prompts(), 0);
    QTRY_COMPARE(theAx->bus().state(), AccessibilityBus::On);
    QVERIFY(theAx->isAPIEnabled());
    // The notice is awaited separately, as the bus being on does not mean that the box is on
    // screen yet.
    QTRY_VERIFY(visibleNotice());
    QMessageBox* notice = visibleNotice();
    QCOMPARE(notice->text(), QString::fromLatin1(AccessibilityNotice::kText));
    QVERIFY(!saveScreenshot(*notice, QStringLiteral("accessibility-restart-notice")).isEmpty());
    notice->close();
    QTRY_VERIFY(!visibleNotice());

    // Asked again while on, nothing more happens.
    QVERIFY(theAx->isProcessTrusted(true));
    // A second notice would need the event loop to appear, so it gets a moment to run before its
    // absence is checked.
    QTest::qWait(50);
    QVERIFY(!visibleNotice());
}

void TestAtspiAccessibility::theButtonAtItsCentre()
{
    const AccessibilityElement button = at(kButtonCentre);
    QCOMPARE(text(button, "AXRole"), QStringLiteral("AXButton"));
    QCOMPARE(text(button, "AXTitle"), QStringLiteral("Press me"));
    QVERIFY(!text(button, "AXRoleDescription").isEmpty());
    QVariant value;
    QCOMPARE(theAx->copyAttributeValue(button, "AXEnabled", &value), int(Accessibility::Success));
    QCOMPARE(value, QVariant(true));
    QCOMPARE(theAx->copyAttributeValue(button, "AXFrame", &value), int(Accessibility::Success));
    // The frame has to agree with the position and the size read below: (20, 20) and 120 by 40.
    QCOMPARE(value.toRectF(), kButton);
    QCOMPARE(theAx->copyAttributeValue(button, "AXPosition", &value), int(Accessibility::Success));
    QCOMPARE(value.toPointF(), kButton.topLeft());
    QCOMPARE(theAx->copyAttributeValue(button, "AXSize", &value), int(Accessibility::Success));
    QCOMPARE(value.toSizeF(), kButton.size());
    // Another hit on it names the same element; the field is another.
    QCOMPARE(at(kButtonCentre + QPoint(30, 5)), button);
    // The second hit above was at (110, 45), still within the button's 20 to 140 by 20 to 60. This
    // one lies below it, at y 115, and must name a different element.
    const AccessibilityElement field = at(kFieldCentre);
    QVERIFY(field != button);
    QCOMPARE(text(field, "AXRole"), QStringLiteral("AXTextField"));
    // Starts as false, so that only the call can make the check pass.
    bool settable = false;
    QCOMPARE(theAx->isAttributeSettable(field, "AXValue", &settable), int(Accessibility::Success));
    QVERIFY(settable);
    QCOMPARE(theAx->setAttributeValue(field, "AXValue", QStringLiteral("typed")), int(Accessibility::Success));
    // The text is polled, since the application may take the new value a moment after the call has
    // succeeded.
    QTRY_COMPARE(text(field, "AXValue"), QStringLiteral("typed"));
    QStringList names;
    QCOMPARE(theAx->copyAttributeNames(field, &names), int(Accessibility::Success));
    QVERIFY(names.contains("AXValue") && names.contains("AXRole") && names.contains("AXWindow"));
    // Nothing at a point outside every window.
    AccessibilityElement none;
    // An empty place is reported as NoValue with a null element, unlike the APIDisabled of a bus
    // that is off.
    QCOMPARE(theAx->elementAtPosition(QPointF(900, 700), &none), int(Accessibility::NoValue));
    QVERIFY(none.isNull());
}

void TestAtspiAccessibility::itsWindowAndApplication()
{
    const AccessibilityElement button = at(kButtonCentre);
    QVariant value;
    QCOMPARE(theAx->copyAttributeValue(button, "AXWindow", &value), int(Accessibility::Success));
    const AccessibilityElement window = value.value<AccessibilityElement>();
    QCOMPARE(text(window, "AXRole"), QStringLiteral("AXWindow"));
    QCOMPARE(text(window, "AXTitle"), QStringLiteral("Probe"));
    // The parents lead there too.
    AccessibilityElement current = button;
    // The limit of ten steps ends the climb when the parents never lead to the window; the
    // comparison after the loop then fails rather than the test hanging.
    for (int depth = 0; depth < 10 && current != window; ++depth) {
        QCOMPARE(theAx->copyAttributeValue(current, "AXParent", &value), int(Accessibility::Success));
        current = value.value<AccessibilityElement>();
    }
    QCOMPARE(current, window);

    qint64 pid = 0;
    QCOMPARE(theAx->elementPid(button, &pid), int(Accessibility::Success));
    QCOMPARE(pid, qint64(theDesktop.windowPid()));
    // The owner of the window at the point and the process behind the accessible element are asked
    // for separately and must agree.
    QCOMPARE(theAx->windowOwnerAtPosition(kButtonCentre), pid);
    const AccessibilityElement application = theAx->applicationElement(pid);
    QVERIFY(!application.isNull());
    QCOMPARE(text(application, "AXRole"), QStringLiteral("AXApplication"));
    QCOMPARE(theAx->copyAttributeValue(application, "AXWindows", &value), int(Accessibility::Success));
    // The list must hold this one window and nothing else.
    QCOMPARE(value.value<QList<AccessibilityElement>>(), QList<AccessibilityElement>{window});
    QCOMPARE(theAx->copyAttributeValue(application, "AXFocusedWindow", &value), int(Accessibility::Success));
    QCOMPARE(value.value<AccessibilityElement>(), window);
    // A pid without an application on the bus gives a null element, which callers have to check
    // for.
    QVERIFY(theAx->applicationElement(999999).isNull());

    // A hit test within the application finds the same button.
    AccessibilityElement within;
    QCOMPARE(theAx->elementAtPosition(application, kButtonCentre, &within), int(Accessibility::Success));
    QCOMPARE(within, button);
}

void TestAtspiAccessibility::pressClicksIt()
{
    const AccessibilityElement button = at(kButtonCentre);
    QStringList actions;
    QCOMPARE(theAx->copyActionNames(button, &actions), int(Accessibility::Success));
    QVERIFY2(actions.contains("AXPress"), qPrintable(actions.join(',')));
    QString description;
    QCOMPARE(theAx->copyActionDescription(button, "AXPress", &description), int(Accessibility::Success));
    QCOMPARE(theAx->copyActionDescription(button, "AXNoSuchAction", &description),
             int(Accessibility::ActionUnsupported));
    QCOMPARE(theAx->performAction(button, "AXPress"), int(Accessibility::Success));
    // Success of the call only says that the action was accepted. The window's own record shows
    // that the click arrived, which can take a moment longer.
    QTRY_VERIFY_WITH_TIMEOUT(theDesktop.windowRecord().contains("clicked"), kGenerousMs);
    QCOMPARE(theAx->performAction(button, "AXNoSuchAction"), int(Accessibility::ActionUnsupported));
}

void TestAtspiAccessibility::focusingTheFieldIsNoticed()
{
    const AccessibilityElement field = at(kFieldCentre);
    const qint64 pid = theDesktop.windowPid();
    const AccessibilityElement application = theAx->applicationElement(pid);
    int notices = 0;
    // The observer is added before the focus moves, or the change could pass unnoticed.
    QCOMPARE(theAx->addNotificationObserver(pid, application, "AXFocusedUIElementChanged", this, [&] { ++notices; }),
             int(Accessibility::Success));
    QCOMPARE(theAx->addNotificationObserver(pid, application, "AXNoSuchNotification", this, [] {}),
             int(Accessibility::NotificationUnsupported));
    QCOMPARE(theAx->setAttributeValue(field, "AXFocused", true), int(Accessibility::Success));
    // The count is reached through the event loop, so it is polled and not read once.
    QTRY_COMPARE_WITH_TIMEOUT(notices, 1, kGenerousMs);
    QVERIFY(theDesktop.windowRecord().contains("field focused"));

    // The focus as the system-wide element and the application tell it.
    QVariant value;
    // The focus is asked for along three ways, system-wide, through the application and on the
    // field itself, and all must name the same element.
    QCOMPARE(theAx->copyAttributeValue(theAx->systemWideElement(), "AXFocusedUIElement", &value),
             int(Accessibility::Success));
    QCOMPARE(value.value<AccessibilityElement>(), field);
    QCOMPARE(theAx->copyAttributeValue(application, "AXFocusedUIElement", &value), int(Accessibility::Success));
    QCOMPARE(value.value<AccessibilityElement>(), field);
    QCOMPARE(theAx->copyAttributeValue(theAx->systemWideElement(), "AXFocusedApplication", &value),
             int(Accessibility::Success));
    QCOMPARE(value.value<AccessibilityElement>(), application);
    QCOMPARE(theAx->copyAttributeValue(field, "AXFocused", &value), int(Accessibility::Success));
    QCOMPARE(value, QVariant(true));

    // An observer runs once; one whose context went runs never.
    const AccessibilityElement button = at(kButtonCentre);
    auto context = std::make_unique<QObject>();
    int orphaned = 0;
    QCOMPARE(theAx->addNotificationObserver(pid, application, "AXFocusedUIElementChanged", context.get(),
                                            [&] { ++orphaned; }),
             int(Accessibility::Success));
    // The context goes before the focus changes, so the change finds the second observer without
    // one.
    context.reset();
    QCOMPARE(theAx->setAttributeValue(button, "AXFocused", true), int(Accessibility::Success));
    // Waits until the button really has the focus; otherwise the unchanged counts below could mean
    // that nothing had happened yet.
    QTRY_COMPARE(theAx->copyAttributeValue(button, "AXFocused", &value) == Accessibility::Success && value.toBool(), true);
    // Time for a late notice to arrive. The first observer was used up by the field's focus, so
    // its count stays at 1 although the focus has moved again.
    QTest::qWait(200);
    QCOMPARE(notices, 1);
    QCOMPARE(orphaned, 0);
}

void TestAtspiAccessibility::badElements_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<int>("error");
    // A null element and an unknown id give the same error, but they part ways in the hit test at
    // the end of badElements().
    QTest::newRow("null element") << "null" << "AXRole" << int(Accessibility::InvalidUIElement);
    QTest::newRow("id never handed out") << "unknown" << "AXRole" << int(Accessibility::InvalidUIElement);
    QTest::newRow("attribute nobody has") << "button" << "AXNoSuchAttribute" << int(Accessibility::AttributeUnsupported);
    QTest::newRow("system-wide attribute it lacks") << "system" << "AXTitle" << int(Accessibility::AttributeUnsupported);
}

void TestAtspiAccessibility::badElements()
{
    QFETCH(QString, element);
    QFETCH(QString, attribute);
    QFETCH(int, error);
    const AccessibilityElement target = element == "null"      ? AccessibilityElement()
                                        : element == "unknown" ? AccessibilityElement{424242}
                                        : element == "system"  ? theAx->systemWideElement()
                                                               : at(kButtonCentre);
    // Filled beforehand so that the check below proves that a failing call clears the output
    // instead of leaving the old value.
    QVariant value = QStringLiteral("left over");
    QCOMPARE(theAx->copyAttributeValue(target, attribute, &value), error);
    QVERIFY(!value.isValid());
    // Writing meets the same order of checks: an invalid element is reported first, and for a
    // valid one the attribute is unsupported.
    QCOMPARE(theAx->setAttributeValue(target, attribute, QStringLiteral("x")),
             error == Accessibility::InvalidUIElement ? error : int(Accessibility::AttributeUnsupported));
    if (error == Accessibility::InvalidUIElement) {
        // Again a start value that a failing call has to overwrite: 7 must become 0.
        qint64 pid = 7;
        QCOMPARE(theAx->elementPid(target, &pid), error);
        QCOMPARE(pid, qint64(0));
        QCOMPARE(theAx->performAction(target, "AXPress"), error);
        AccessibilityElement hit;
        // A null element stands for the whole desktop in a hit test, so that row succeeds, while
        // the unknown id stays an error.
        QCOMPARE(theAx->elementAtPosition(target, kButtonCentre, &hit), target.isNull() ? int(Accessibility::Success) : error);
    }
}

void TestAtspiAccessibility::aHungApplicationCostsABoundedWait()
{
    const AccessibilityElement button = at(kButtonCentre);
    // Shortens the wait for each call before the application is stopped; the test sets 250 again
    // at its end.
    theAx->callTimeoutMs = 200;
    // A stopped process keeps its place on the bus but answers nothing, which is what a hung
    // application looks like to a caller.
    QVERIFY(::kill(theDesktop.windowPid(), SIGSTOP) == 0);
    // The calls come back (the test's own time limit stands for a hang) and say why.
    QVariant value;
    const int error = theAx->copyAttributeValue(button, "AXFrame", &value);
    QVERIFY2(error == Accessibility::CannotComplete || error == Accessibility::InvalidUIElement,
             qPrintable(QString::number(error)));
    AccessibilityElement element;
    // Either outcome is accepted, an error or some other element, but not the button, which cannot
    // answer now.
    QVERIFY(theAx->elementAtPosition(kButtonCentre, &element) != Accessibility::Success || element != button);
    // The window has to run again before the test ends, as the following tests use it.
    QVERIFY(::kill(theDesktop.windowPid(), SIGCONT) == 0);
    theAx->callTimeoutMs = 250;
    QTRY_COMPARE_WITH_TIMEOUT(at(kButtonCentre).isNull(), false, kGenerousMs);
}

void TestAtspiAccessibility::aVanishedApplication()
{
    const AccessibilityElement button = at(kButtonCentre);
    theDesktop.stopWindow();
    QVariant value;
    // The application's departure reaches the interface a little later, so only this first query
    // is polled. Once it reports the element as invalid, the calls after it must do so at once.
    QTRY_COMPARE_WITH_TIMEOUT(theAx->copyAttributeValue(button, "AXTitle", &value), int(Accessibility::InvalidUIElement),
                              kGenerousMs);
    QCOMPARE(theAx->performAction(button, "AXPress"), int(Accessibility::InvalidUIElement));
    QStringList names;
    QCOMPARE(theAx->copyActionNames(button, &names), int(Accessibility::InvalidUIElement));
    AccessibilityElement element;
    // With its window gone the point is empty, which is NoValue and not an error about the old
    // element.
    QTRY_COMPARE_WITH_TIMEOUT(theAx->elementAtPosition(kButtonCentre, &element), int(Accessibility::NoValue),
                              kGenerousMs);
    restartWindow();
}

void TestAtspiAccessibility::aHugeTreeIsWalkedWithinItsBounds()
{
    restartWindow({"--huge", "300"});
    const QPoint inside(230, 165);
    AccessibilityElement element;
    // Until the restarted window is on the bus the hit fails or finds another role, so both the
    // result and the role are polled.
    QTRY_VERIFY_WITH_TIMEOUT(theAx->elementAtPosition(inside, &element) == Accessibility::Success
                                 && text(element, "AXRole") == QLatin1String("AXGroup"),
                             kGenerousMs);
    // The walk stopped at its depth, well above the innermost box; its window is still found
    // within the bound, or not at all, but never after a walk of the whole chain.
    QVariant value;
    const int error = theAx->copyAttributeValue(element, "AXWindow", &value);
    QVERIFY(error == Accessibility::Success || error == Accessibility::NoValue);
    QVariant children;
    QCOMPARE(theAx->copyAttributeValue(element, "AXChildren", &children), int(Accessibility::Success));
    // Reading the children gives the next level only: at most one box, not the rest of the chain.
    QVERIFY(children.value<QList<AccessibilityElement>>().size() <= 1);
    // Puts the ordinary window back for the tests that hit the button.
    restartWindow();
}

void TestAtspiAccessibility::aHungSwitchNeverHoldsTheMainThread()
{
    // The last reading must be On before the launcher is stopped, since the checks below are
    // answered from it.
    QTRY_COMPARE(theAx->bus().state(), AccessibilityBus::On);
    // The launcher that answers for the switch stops answering: every check here answers from
    // the last reading at once, while the next one is out.
    QVERIFY(::kill(theDesktop.launcherPid(), SIGSTOP) == 0);
    EventLoopGaps gaps;
    for (int check = 0; check < 20; ++check) {
        QCOMPARE(theAx->bus().state(), AccessibilityBus::On);
        QVERIFY(theAx->isAPIEnabled());
        // Lets the event loop turn between the checks, so that gaps can notice a stall and pending
        // replies can be handled.
        QCoreApplication::processEvents();
    }
    QVERIFY(theAx->isProcessTrusted(true));
    // Taken before the launcher goes on, so the figure covers just the time in which it was
    // stopped. It is checked only after SIGCONT, so a failure there does not leave the launcher
    // stopped.
    const qint64 longest = gaps.longest();
    QVERIFY(::kill(theDesktop.launcherPid(), SIGCONT) == 0);
    QVERIFY2(longest < 300, qPrintable(QString::number(longest)));
    QTRY_COMPARE_WITH_TIMEOUT(theAx->bus().state(), AccessibilityBus::On, kGenerousMs);
    QVERIFY(!visibleNotice()); // it was on: nothing to tell
}

void TestAtspiAccessibility::aBusThatGoesAway()
{
    const AccessibilityElement button = at(kButtonCentre);
    QVERIFY(!button.isNull());
    theDesktop.stopAccessibilityBus();
    // Even when the session bus starts another (D-Bus activation), the old elements are gone and
    // every query answers at once that the interface is off.
    AccessibilityElement element;
    QTRY_COMPARE_WITH_TIMEOUT(theAx->elementAtPosition(kButtonCentre, &element), int(Accessibility::APIDisabled),
                              kGenerousMs);
    QVariant value;
    // The state of the bus is tested before the element: the old button gives APIDisabled here,
    // not the InvalidUIElement of a vanished application.
    QCOMPARE(theAx->copyAttributeValue(button, "AXTitle", &value), int(Accessibility::APIDisabled));
    QCOMPARE(theAx->performAction(button, "AXPress"), int(Accessibility::APIDisabled));
    QVERIFY(theAx->applicationElement(theDesktop.windowPid()).isNull());
}

void TestAtspiAccessibility::onboardShownHiddenAndToggled()
{
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", theDesktop.onboardFolder().toUtf8() + ':' + path);
    {
        OnboardKeyboard keyboard;
        QVERIFY(keyboard.isAvailable());
        QVERIFY(!keyboard.isVisible());
        // The requests wait for their answer, so they run on a worker while this thread's event
        // loop goes on.
        QVERIFY(onWorker([&] { return keyboard.hide(); })); // nothing runs: nothing is started for it
        QCOMPARE(theDesktop.onboardRecord(), QStringList());
        QVERIFY(onWorker([&] { return keyboard.show(); })); // starts it first
        // The request's return does not mean that the new visibility is known here yet, so each
        // change is polled.
        QTRY_VERIFY_WITH_TIMEOUT(keyboard.isVisible(), kGenerousMs);
        QVERIFY(onWorker([&] { return keyboard.show(); }));
        QVERIFY(onWorker([&] { return keyboard.toggle(); }));
        QTRY_VERIFY_WITH_TIMEOUT(!keyboard.isVisible(), kGenerousMs);
        QVERIFY(onWorker([&] { return keyboard.toggle(); }));
        QTRY_VERIFY_WITH_TIMEOUT(keyboard.isVisible(), kGenerousMs);
        QVERIFY(onWorker([&] { return keyboard.hide(); }));
        QTRY_VERIFY_WITH_TIMEOUT(!keyboard.isVisible(), kGenerousMs);
        // Six requests were made and five are recorded, because hiding with nothing running sends
        // nothing. Show twice leaves it visible, the two toggles hide and show it, and Hide ends
        // the row.
        QCOMPARE(theDesktop.onboardRecord(), (QStringList{"Show", "Show", "ToggleVisible", "ToggleVisible", "Hide"}));
    }
    qputenv("PATH", path);
}

void TestAtspiAccessibility::aHungOnboardNeverHoldsTheMainThread()
{
    // onboard runs from the test before, hidden; now it stops answering.
    const QDBusReply<uint> pid =
        QDBusConnection::sessionBus().interface()->servicePid(QStringLiteral("org.onboard.Onboard"));
    // The bus itself tells which process owns the name, so the pid is known without onboard's
    // help.
    QVERIFY(pid.isValid());
    OnboardKeyboard keyboard;
    // Longer than the 500 ms allowed at the end: a request that blocked this thread until its
    // timeout would show as a gap of about 3000 ms.
    keyboard.timeoutMs = 3000;
    QVERIFY(keyboard.isAvailable());
    // The record goes on from the test before, so only the entries after this count are compared.
    const int before = theDesktop.onboardRecord().size();
    EventLoopGaps gaps;
    QVERIFY(::kill(pid.value(), SIGSTOP) == 0);
    // Each request made here is handed on at once, and what is asked answers from what onboard
    // last told.
    QVERIFY(keyboard.show());
    QVERIFY(keyboard.toggle());
    QVERIFY(keyboard.show());
    // onboard was last known to be hidden, and the requests just made have not reached it, so the
    // answer is still false.
    QVERIFY(!keyboard.isVisible());
    QVERIFY(keyboard.isAvailable());
    QVERIFY(::kill(pid.value(), SIGCONT) == 0);
    // Once it answers again, the requests reach it in their order.
    QTRY_COMPARE_WITH_TIMEOUT(theDesktop.onboardRecord().mid(before), (QStringList{"Show", "ToggleVisible", "Show"}),
                              kGenerousMs);
    // Show, toggle and show again end with the keyboard visible, so the final state also depends
    // on the order being kept.
    QTRY_VERIFY_WITH_TIMEOUT(keyboard.isVisible(), kGenerousMs);
    QVERIFY2(gaps.longest() < 500, qPrintable(QString::number(gaps.longest())));
    // Leaves onboard running but hidden, with Hide as the last entry of its record.
    QVERIFY(onWorker([&] { return keyboard.hide(); }));
}

void TestAtspiAccessibility::withoutOnboard()
{
    OnboardKeyboard keyboard;
    // A program name that is not found in the PATH stands for onboard not being installed.
    keyboard.program = QStringLiteral("vorn-no-such-onboard");
    // Has to come before the calls that cause the warning. Qt Test also fails the test when an
    // announced message does not appear, so this checks that the user is told which package to
    // install.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Debian package \"onboard\""));
    QVERIFY(!keyboard.isAvailable());
    QVERIFY(!keyboard.show());
    QVERIFY(!keyboard.toggle());
    QVERIFY(!keyboard.isVisible());
    // No call may have started or reached an onboard; this holds only while the test runs before
    // the ones that start it.
    QCOMPARE(theDesktop.onboardRecord(), QStringList());
}

void TestAtspiAccessibility::kbdviewerTogglesTheKeyboard()
{
    // onboard runs from the test before: the helper toggles it and ends with 0.
    QProcess program;
    program.start(QString::fromLocal8Bit(qgetenv("VORN_BUILD_DIR")) + "/vorn-gestures/kbdviewer", QStringList());
    QVERIFY(program.waitForFinished(kGenerousMs));
    // The exit code means something only after a normal exit, so the status is checked first.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // The record ended with Hide after the test before, so a last entry of ToggleVisible can only
    // come from this run of the helper.
    QCOMPARE(theDesktop.onboardRecord().last(), QStringLiteral("ToggleVisible"));
}

// This main function creates a QApplication, which the notice needs as a widget.
QTEST_MAIN(TestAtspiAccessibility)
#include "tst_atspiaccessibility.moc"
