// The desktop services every app installs at start: the input trust of the X server, and the
// XFixes cursor, XKB keyboard, trust, window behaviour and XRandR displays put in place of the
// services without a desktop, a test's fake staying on top, and all of it undone at the end.

#include "platformfakes.h"
#include "xvfbserver.h"

#include "platform/x11/desktopplatform.h"
#include "platform/x11/randrdisplaylist.h"
#include "platform/x11/x11accessibility.h"
#include "platform/x11/x11windowproperties.h"
#include "platform/x11/xfixescursorcontrol.h"
#include "platform/x11/xkbinputsources.h"

#include <QtTest>

#include "xconnections.h"

class TestDesktopPlatform : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void theTrustOfTheServer();
    void noServerIsNoTrust();
    void installedForTheAppsLife();
    void aFakeOnTopStaysOnTop();

private:
    XvfbServer theServer;
};

void TestDesktopPlatform::initTestCase()
{
    QVERIFY2(theServer.start(), qPrintable(theServer.error()));
    qputenv("DISPLAY", theServer.displayName());
}

void TestDesktopPlatform::theTrustOfTheServer()
{
    X11Accessibility ax(theServer.displayName());
    QVERIFY(ax.isProcessTrusted(false));
    QVERIFY(ax.isProcessTrusted(true));
    QCOMPARE(ax.prompts(), 0); // nobody to ask: no prompt
    QVERIFY(ax.isAPIEnabled());
    // The element queries wait for the accessibility bus: still disabled.
    AccessibilityElement element;
    QCOMPARE(ax.elementAtPosition(QPointF(10, 10), &element), int(Accessibility::APIDisabled));
}

void TestDesktopPlatform::noServerIsNoTrust()
{
    const xconnections::UnusedDisplay unused;
    X11Accessibility ax(unused.name());
    QVERIFY(!ax.isProcessTrusted(true));
    QCOMPARE(ax.prompts(), 1);
    QVERIFY(!ax.isAPIEnabled());
    // Found once, the trust stays, also after its server went.
    XvfbServer server;
    QVERIFY2(server.start(), qPrintable(server.error()));
    X11Accessibility found(server.displayName());
    QVERIFY(found.isProcessTrusted(false));
    server.stop();
    QVERIFY(found.isProcessTrusted(false));
}

void TestDesktopPlatform::installedForTheAppsLife()
{
    QVERIFY(!Accessibility::instance().isProcessTrusted(false));
    {
        const DesktopPlatform desktop;
        QVERIFY(dynamic_cast<X11Accessibility*>(&Accessibility::instance()));
        QVERIFY(Accessibility::instance().isProcessTrusted(false));
        auto* cursor = dynamic_cast<XFixesCursorControl*>(&CursorControl::instance());
        QVERIFY(cursor);
        QVERIFY(dynamic_cast<XkbInputSources*>(&InputSources::instance()));
        QCOMPARE(InputSources::instance().currentKeyboardLayout(), QStringLiteral("English (US)"));
        QVERIFY(dynamic_cast<X11WindowProperties*>(&WindowProperties::instance()));
        QVERIFY(dynamic_cast<RandrDisplayList*>(&DisplayList::instance()));
        cursor->hideOnDisplay(CursorControl::kMainDisplay);
        QVERIFY(!CursorControl::instance().isVisible());
        // A second install replaces the first, and its hidden cursor shows again.
        DesktopPlatform::install();
        QVERIFY(CursorControl::instance().isVisible());
    }
    QVERIFY(!dynamic_cast<X11Accessibility*>(&Accessibility::instance()));
    QVERIFY(!Accessibility::instance().isProcessTrusted(false));
    QVERIFY(!dynamic_cast<XFixesCursorControl*>(&CursorControl::instance()));
    QVERIFY(!dynamic_cast<X11WindowProperties*>(&WindowProperties::instance()));
    QVERIFY(!dynamic_cast<RandrDisplayList*>(&DisplayList::instance()));
    QCOMPARE(InputSources::instance().currentKeyboardLayout(), QString::fromLatin1(InputSources::kUSLayout));
}

void TestDesktopPlatform::aFakeOnTopStaysOnTop()
{
    DesktopPlatform::install();
    FakeAccessibility fake;
    ScopedPlatformFake<Accessibility> guard(&fake);
    QCOMPARE(&Accessibility::instance(), &fake);
    DesktopPlatform::uninstall();
    QCOMPARE(&Accessibility::instance(), &fake);
    QVERIFY(!dynamic_cast<XFixesCursorControl*>(&CursorControl::instance()));
}

QTEST_GUILESS_MAIN(TestDesktopPlatform)
#include "tst_desktopplatform.moc"
