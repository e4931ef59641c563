// The screen watcher as the window system drives it: screens plugged in and unplugged beside
// the offscreen platform's own, and resized, the way the X platform reports RandR changes.
// What a listener sees is logged with the screen list as it stands at each signal.

#include "appkit/kit/screenwatcher.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <qpa/qplatformscreen.h>
#include <qpa/qwindowsysteminterface.h>

#include <memory>

namespace {
// A monitor the test plugs in; the application owns it once plugged.
class PluggedScreen : public QPlatformScreen
{
public:
    PluggedScreen(const QString& name, const QRect& geometry)
        : theName(name)
        , theGeometry(geometry)
    {
    }
    QRect geometry() const override { return theGeometry; }
    // Depth and format are pure virtual in QPlatformScreen, so they need an answer; no expected
    // log entry depends on them.
    int depth() const override { return 32; }
    QImage::Format format() const override { return QImage::Format_RGB32; }
    QString name() const override { return theName; }
    // Changes only what the platform side answers. The QScreen learns of it through
    // handleScreenGeometryChange(), which resizeScreen() calls.
    void setGeometry(const QRect& geometry) { theGeometry = geometry; }

private:
    QString theName;
    QRect theGeometry;
};

// One entry in a test row's script, carried out by run(). Fields that a kind does not use stay
// empty.
struct Step
{
    enum Kind { Watch, Plug, Resize, Unplug };
    Kind kind;
    QString screen; // by name; "first" is the platform's own
    QRect geometry;
};

Step watch() { return {Step::Watch, {}, {}}; }
Step plug(const QString& name, const QRect& geometry) { return {Step::Plug, name, geometry}; }
Step resize(const QString& name, const QRect& geometry) { return {Step::Resize, name, geometry}; }
Step unplug(const QString& name) { return {Step::Unplug, name, {}}; }
}

// Lets a whole script travel as one test column, since QTest keeps column values in a QVariant.
Q_DECLARE_METATYPE(QList<Step>)

class TestScreenWatcher : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void followsTheScreens_data();
    void followsTheScreens();

private:
    void run(const Step& step);
    void resizeScreen(QScreen* screen, const QRect& geometry);
    QScreen* screenNamed(const QString& name) const;

    std::unique_ptr<ScreenWatcher> theWatcher;
    // The screens plugged in at the moment. The pointers do not own: Qt deletes a screen on
    // removal, so its entry has to leave the map as well.
    QMap<QString, PluggedScreen*> thePlugged;
    QRect theFirstGeometry;
    QStringList theLog;
};

// The expected indexes and counts start from exactly one platform screen. Its geometry is noted
// for cleanup() to restore.
void TestScreenWatcher::initTestCase()
{
    QCOMPARE(QGuiApplication::screens().size(), 1);
    theFirstGeometry = QGuiApplication::primaryScreen()->geometry();
}

// Runs after each data row and returns to the single screen at its first size. The watcher goes
// first, so that removing screens and resizing back are not logged.
void TestScreenWatcher::cleanup()
{
    theWatcher.reset();
    for (PluggedScreen* screen : qAsConst(thePlugged))
        QWindowSystemInterface::handleScreenRemoved(screen);
    // The removals above deleted these screens, so the pointers may not be used again.
    thePlugged.clear();
    QScreen* first = QGuiApplication::primaryScreen();
    if (first->geometry() != theFirstGeometry)
        resizeScreen(first, theFirstGeometry);
    theLog.clear();
}

// A log entry is "screens" with the new count, or "geometry" with index, name and size. In the
// last row B is 1 and C is 2; once B is unplugged C moves to 1, so its resize must be logged as
// "geometry 1 C 800x600".
void TestScreenWatcher::followsTheScreens_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QStringList>("log");
    const QRect right(800, 0, 1024, 768), below(0, 600, 640, 480), large(800, 0, 1920, 1080);

    QTest::newRow("the first screen resized")
        << QList<Step>{watch(), resize("first", QRect(0, 0, 1024, 768))} << QStringList{"geometry 0 first 1024x768"};
    QTest::newRow("one plugged in later, resized and unplugged")
        << QList<Step>{watch(), plug("B", right), resize("B", large), unplug("B")}
        << QStringList{"screens 2", "geometry 1 B 1920x1080", "screens 1"};
    // B is already there when the watcher is made, so no "screens" entry is due, but its resize
    // must still be noticed.
    QTest::newRow("one there before the watcher")
        << QList<Step>{plug("B", right), watch(), resize("B", large)} << QStringList{"geometry 1 B 1920x1080"};
    QTest::newRow("an unplugged screen moves the later ones down")
        << QList<Step>{watch(), plug("B", right), plug("C", below), unplug("B"), resize("C", QRect(0, 600, 800, 600)),
                       resize("first", QRect(0, 0, 1024, 600))}
        << QStringList{"screens 2", "screens 3", "screens 2", "geometry 1 C 800x600", "geometry 0 first 1024x600"};
}

void TestScreenWatcher::followsTheScreens()
{
    QFETCH(QList<Step>, steps);
    QFETCH(QStringList, log);
    for (const Step& step : steps)
        run(step);
    QCOMPARE(theLog, log);
}

// Carries out one step the way the window system would. The watcher's answers reach theLog through
// the two connections made in the Watch step, so steps before it leave no trace.
void TestScreenWatcher::run(const Step& step)
{
    switch (step.kind) {
    case Step::Watch:
        theWatcher.reset(new ScreenWatcher);
        connect(theWatcher.get(), &ScreenWatcher::screensChanged, this,
                [this] { theLog << QString("screens %1").arg(QGuiApplication::screens().size()); });
        connect(theWatcher.get(), &ScreenWatcher::geometryChanged, this, [this](int index) {
            // value() gives null for an index out of range, which is logged as "of no screen" and
            // fails the comparison instead of crashing.
            const QScreen* screen = QGuiApplication::screens().value(index);
            theLog << (screen ? QString("geometry %1 %2 %3x%4")
                                    .arg(index)
                                    .arg(screen == QGuiApplication::primaryScreen() ? "first" : screen->name())
                                    .arg(screen->geometry().width())
                                    .arg(screen->geometry().height())
                              : QString("geometry %1 of no screen").arg(index));
        });
        break;
    case Step::Plug: {
        auto* screen = new PluggedScreen(step.screen, step.geometry);
        thePlugged.insert(step.screen, screen);
        QWindowSystemInterface::handleScreenAdded(screen);
        break;
    }
    case Step::Resize:
        // The platform's own screen is not in the map, so "first" skips this and changes only
        // through the reported event.
        if (PluggedScreen* plugged = thePlugged.value(step.screen))
            plugged->setGeometry(step.geometry);
        resizeScreen(screenNamed(step.screen), step.geometry);
        break;
    case Step::Unplug:
        // take() empties the map entry in the same step, so cleanup() does not remove the screen a
        // second time.
        QWindowSystemInterface::handleScreenRemoved(thePlugged.take(step.screen)); // deletes it
        break;
    }
}

// Reports the new geometry, also as the available one, and waits until Qt has applied it.
void TestScreenWatcher::resizeScreen(QScreen* screen, const QRect& geometry)
{
    QVERIFY(screen);
    QWindowSystemInterface::handleScreenGeometryChange(screen, geometry, geometry);
    // The change is queued as a window system event; flushing delivers it now, so the log keeps
    // the order of the steps.
    QWindowSystemInterface::flushWindowSystemEvents();
    QCOMPARE(screen->geometry(), geometry);
}

// Gives null for a name that is not plugged in, which resizeScreen() turns into a test failure.
QScreen* TestScreenWatcher::screenNamed(const QString& name) const
{
    if (name == "first")
        return QGuiApplication::primaryScreen();
    PluggedScreen* plugged = thePlugged.value(name);
    return plugged ? plugged->screen() : nullptr;
}

QTEST_MAIN(TestScreenWatcher)
#include "tst_screenwatcher.moc"
