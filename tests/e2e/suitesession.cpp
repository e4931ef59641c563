/*
 * Brings up a whole test session step by step, feeds it touches and settings, and reads back what
 * came of them. Settings go through vornutils; touches go through a touchplayer process or
 * straight out as TUIO. Results are polled from the recorder's lines, the gestures app's output
 * and X properties read over the listener's connection. A step that fails in the start sequence
 * leaves its reason in theError and ends the sequence.
 */
#include "suitesession.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>

#include "tuiosender.h"

#include <QElapsedTimer>

#include "xinputlistener.h" // after Qt: Xlib's macros clash with Qt's headers
#include "xroot.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace {
constexpr int kStartMs = 20000;
// The gestures app reads the driver's settings again 20 ms after it hears of a change.
constexpr int kSettingsReloadMs = 250;
// Both texts must match the gestures app's output exactly: waitForSettingsHeard() counts the
// first, startGestures() waits for the second.
const QByteArray kSettingsChanged = "VORN settings changed";
const QByteArray kGesturesUp = "Initializing gesture actions...";

QStringList names(const QStringList& settings)
{
    QStringList list;
    for (const QString& setting : settings)
        list << setting.section(QLatin1Char('='), 0, 0);
    return list;
}
}

SuiteSession::SuiteSession() = default;

SuiteSession::~SuiteSession()
{
    // The clients end before the daemon they talk to. The listener is closed while theDesktop
    // still exists, since members go only after this body; it is null when start() failed early.
    theGestures.stop();
    theAgent.stop();
    theDaemon.stop();
    if (theListener)
        theListener->close();
}

bool SuiteSession::start(int programs)
{
    if (!theSuite.prepare()) {
        theError = theSuite.error();
        return false;
    }
    if (!theDesktop.start()) {
        theError = theDesktop.error();
        return false;
    }
    // The listener needs the desktop's display, so it can only open after theDesktop has started.
    theListener = std::make_unique<XInputListener>();
    if (!theListener->open(theDesktop.displayName())) {
        theError = QStringLiteral("no XInput 2.2 listener on the desktop");
        return false;
    }
    if (!startDaemon() || !addDevice())
        return false;
    if ((programs & WithAgent) && !startAgent())
        return false;
    if ((programs & WithGestures) && !startGestures())
        return false;
    // The programs are bits: WithAgent | WithGestures is 3 and starts both. DaemonOnly is 0, and
    // the tap is left out then, as no client is there to turn a touch into a click.
    if (programs != DaemonOnly && !tapUntilClicked(QPointF(300, 300), 1, kStartMs)) {
        theError = QStringLiteral("no tap reached the desktop:\n") + QString::fromLocal8Bit(theGestures.output())
            + QString::fromLocal8Bit(theAgent.output());
        return false;
    }
    return true;
}

bool SuiteSession::startDaemon()
{
    if (!theDaemon.start(theSuite.program(InstalledSuite::Daemon), {QStringLiteral("-e")}, theSuite.environment())) {
        theError = QStringLiteral("the daemon did not start");
        return false;
    }
    // A started process need not answer yet, so "vornutils version" is repeated every 50 ms until
    // it exits with 0. A daemon that has ended breaks the wait at once instead of using up the
    // bound.
    const QDeadlineTimer deadline(kStartMs);
    while (theSuite.utils({QStringLiteral("version")}) != 0) {
        if (deadline.hasExpired() || !theDaemon.running()) {
            theError = QStringLiteral("the daemon did not answer: ") + QString::fromLocal8Bit(theDaemon.output());
            return false;
        }
        QThread::msleep(50);
    }
    return true;
}

bool SuiteSession::stopDaemon()
{
    return theDaemon.stop();
}

bool SuiteSession::addDevice()
{
    QByteArray output;
    if (theSuite.utils({QStringLiteral("adddevice"), QStringLiteral("2"), QStringLiteral("E2E touch screen")}, &output)
        != 0) {
        theError = QStringLiteral("vornutils adddevice: ") + QString::fromLocal8Bit(output);
        return false;
    }
    // The number is read back from the list: a line "3 Unassigned E2E touch screen" gives 3. The
    // multiline option lets ^ match at each line, and 0 stands for "not found".
    theSuite.utils({QStringLiteral("devices")}, &output);
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("^\\s*(\\d+)\\s+\\S+\\s+E2E touch screen"), QRegularExpression::MultilineOption)
              .match(QString::fromLocal8Bit(output));
    theDevice = match.hasMatch() ? match.captured(1).toInt() : 0;
    if (theDevice == 0)
        theError = QStringLiteral("the device is not listed: ") + QString::fromLocal8Bit(output);
    return theDevice != 0;
}

bool SuiteSession::startAgent(int uid, const QProcessEnvironment& extra)
{
    QProcessEnvironment environment = theSuite.environment(uid);
    // Inserted last, so an extra variable replaces the suite's own of the same name.
    environment.insert(extra);
    if (!theAgent.start(theSuite.program(InstalledSuite::Agent), {}, environment, uid)) {
        theError = QStringLiteral("the tray agent did not start");
        return false;
    }
    return true;
}

bool SuiteSession::startGestures()
{
    if (!theGestures.start(theSuite.program(InstalledSuite::Gestures), {}, theSuite.environment())
        || !theGestures.waitForOutput(kGesturesUp, kStartMs)) {
        theError = QStringLiteral("the gestures app did not connect: ") + QString::fromLocal8Bit(theGestures.output());
        return false;
    }
    return true;
}

bool SuiteSession::play(const TouchScript& script, QByteArray* records)
{
    QProcess player;
    QProcessEnvironment environment = theSuite.environment();
    // The library the user's program finds in the installed tree.
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"), theSuite.libraryFolder());
    player.setProcessEnvironment(environment);
    player.setProcessChannelMode(QProcess::MergedChannels);
    player.start(QStringLiteral(VORN_E2E_TOUCHPLAYER), records ? QStringList{QStringLiteral("-r")} : QStringList());
    if (!player.waitForStarted(10000)) {
        theError = QStringLiteral("touchplayer did not start");
        return false;
    }
    player.write(script.text());
    // The player reads its whole input before it plays, so it begins only once this channel is
    // closed.
    player.closeWriteChannel();
    // The bound grows with the script: a 40 ms tap with 300 ms idle is 345 ms long at 5 ms frames
    // and gets 20345 ms. The surplus covers the player's own wait of up to 10 s for the driver.
    const bool ended = player.waitForFinished(script.lengthMs() + 20000);
    const QByteArray said = player.readAll();
    if (!ended || player.exitStatus() != QProcess::NormalExit || player.exitCode() != 0) {
        // The kill matters for a player that outlived its bound; one that ended by itself has
        // exited with 1 (no driver) or 2 (bad line), and its words are already in said.
        player.kill();
        player.waitForFinished(5000);
        theError = QStringLiteral("touchplayer: ") + QString::fromLocal8Bit(said);
        return false;
    }
    // This is all the player wrote, its closing "played" line included, so callers must pick the
    // lines that begin with "record".
    if (records)
        *records = said;
    return true;
}

void SuiteSession::playTuio(const TouchScript& script, int port)
{
    tuiotest::TuioSender sender(port);
    // Kept between calls, so the frame numbers go on rising and a later script's frames do not
    // look older than an earlier one's.
    static int frameNumber = 0;
    QElapsedTimer clock;
    clock.start();
    qint64 due = 0;
    for (const TouchScript::Frame& frame : script.frames()) {
        QList<int> alive;
        QList<tuiotest::TuioSender::Cursor> sets;
        for (const TouchScript::Contact& contact : frame) {
            // TUIO has no lift message: a cursor ends by missing from the alive list, so lift
            // records are left out.
            if (!contact.touching)
                continue;
            // Session ids begin at 1 here, contact 0 becoming 1. Positions are fractions of the
            // screen: x 960 on a width of 1920 is sent as 0.5.
            alive << contact.id + 1;
            sets << tuiotest::TuioSender::Cursor{contact.id + 1, float(contact.at.x() / desktopSize().width()),
                                                 float(contact.at.y() / desktopSize().height())};
        }
        sender.sendFrame(alive, sets, ++frameNumber);
        // The due time is counted from the start, not from the last sleep, so delays do not add
        // up. With 5 ms frames the fourth is due to end at 20 ms; if sending it lasted until 22
        // ms, left is -2 and the next frame goes at once.
        due += script.frameMs();
        const qint64 left = due - clock.elapsed();
        if (left > 0)
            QThread::msleep(quint64(left));
    }
    sender.sendFrame({}, {}, ++frameNumber);
}

bool SuiteSession::tapUntilClicked(const QPointF& at, int button, int timeoutMs)
{
    // The space at the end keeps button 1 from matching a line such as "press 10 ".
    const QString press = QStringLiteral("press %1 ").arg(button);
    const QString release = QStringLiteral("release %1 ").arg(button);
    const auto has = [](const QStringList& lines, const QString& start) {
        return std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.startsWith(start); });
    };
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // Taken before each tap, so lines recorded earlier do not count as its click.
        const int mark = theDesktop.mark();
        // A failed play ends the loop with its reason in theError. Running out of time sets no
        // reason, which is why start() writes its own.
        if (!play(script().hold(0, at, 0, 40).idle(300)))
            return false;
        const QDeadlineTimer settle(1000);
        while (!settle.hasExpired()) {
            const QStringList lines = theDesktop.lines(mark);
            if (has(lines, press) && has(lines, release))
                return true;
            QThread::msleep(20);
        }
    }
    return false;
}

bool SuiteSession::set(const QStringList& settings)
{
    // The mark must come before the first change, or a message that arrives during the loop would
    // be missed in the count.
    const int before = theGestures.mark();
    for (const QString& setting : settings) {
        QByteArray output;
        // The text is cut at the first "=" only, so a value may hold more of them: "a=b=c" sets a
        // to "b=c".
        const QStringList arguments{QStringLiteral("nodevice"), QStringLiteral("set"), setting.section(QLatin1Char('='), 0, 0),
                                    setting.section(QLatin1Char('='), 1)};
        if (theSuite.utils(arguments, &output) != 0) {
            theError = QStringLiteral("vornutils %1: %2").arg(arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(output));
            return false;
        }
    }
    return waitForSettingsHeard(before, settings.size());
}

// Unlike set(), this returns as soon as vornutils has ended and does not wait for the gestures
// app.
bool SuiteSession::setOnDevice(const QStringList& settings)
{
    for (const QString& setting : settings) {
        QByteArray output;
        const QStringList arguments{QStringLiteral("device"), QString::number(theDevice), QStringLiteral("set"),
                                    setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1)};
        if (theSuite.utils(arguments, &output) != 0) {
            theError = QStringLiteral("vornutils %1: %2").arg(arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(output));
            return false;
        }
    }
    return true;
}

QString SuiteSession::deviceSetting(const QString& name)
{
    QByteArray output;
    // "get" ends with 1 when it found the setting.
    theSuite.utils({QStringLiteral("device"), QString::number(theDevice), QStringLiteral("get"), name}, &output);
    // Only the first line counts: "calibration_points: 4" gives "4". A line that does not begin
    // with the name gives an empty string, the same as an empty value.
    const QString line = QString::fromLocal8Bit(output).section(QLatin1Char('\n'), 0, 0);
    return line.startsWith(name + QStringLiteral(": ")) ? line.mid(name.size() + 2).trimmed() : QString();
}

bool SuiteSession::unset(const QStringList& settings)
{
    if (settings.isEmpty())
        return true;
    // Takes the same "name=value" strings as set(), so a test can pass one list to both; the
    // values are cut off.
    for (const QString& name : names(settings)) {
        QByteArray output;
        if (theSuite.utils({QStringLiteral("nodevice"), QStringLiteral("remove"), name}, &output) != 0) {
            theError = QStringLiteral("vornutils remove %1: %2").arg(name, QString::fromLocal8Bit(output));
            return false;
        }
    }
    // The driver tells its clients of no removal; a change after it makes them read every
    // setting again.
    static int round = 0;
    // The count makes the stored value differ from call to call, round=1 and then round=2, and
    // set() waits until the gestures app has heard of it.
    return set({QStringLiteral("gesture e2e settings round=%1").arg(++round)});
}

bool SuiteSession::waitForSettingsHeard(int before, int changes)
{
    // Without a running gestures app no message would come, and the wait would only run into its
    // bound.
    if (!theGestures.running() || changes == 0)
        return true;
    const QDeadlineTimer deadline(kStartMs);
    while (theGestures.count(kSettingsChanged, before) < changes) {
        if (deadline.hasExpired() || !theGestures.running()) {
            theError = QStringLiteral("the gestures app did not hear of the settings");
            return false;
        }
        QThread::msleep(20);
    }
    // The message tells of the change, not that the new values are in use. Without this pause the
    // next touches could still meet the old settings.
    QThread::msleep(kSettingsReloadMs);
    return true;
}

long SuiteSession::rootCardinal(const char* name) const
{
    Display* display = theListener->display();
    return rootProperty(display, XInternAtom(display, name, False), XA_CARDINAL, -1);
}

long SuiteSession::windowState(unsigned long window) const
{
    Display* display = theListener->display();
    const Atom state = XInternAtom(display, "WM_STATE", False);
    // WM_STATE is also the type of its own property, hence the same atom twice.
    return windowProperty(display, Window(window), state, state);
}

bool SuiteSession::activate(unsigned long window)
{
    // The 2 is EWMH's source indication for a pager, a request on the user's behalf.
    sendRootMessage("_NET_ACTIVE_WINDOW", 2, window);
    return theListener->waitFor([&] { return windowState(window) == NormalState; }, 5000);
}

bool SuiteSession::sendRootMessage(const char* name, long value, unsigned long about) const
{
    Display* display = theListener->display();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = about ? Window(about) : DefaultRootWindow(display);
    event.xclient.message_type = XInternAtom(display, name, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = value;
    event.xclient.data.l[1] = CurrentTime;
    // The window manager is the client that selects these masks on the root window, so the event
    // is sent there even when xclient.window names another window.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    // XSync makes sure the server has handled the request, not that the window manager has acted
    // on it. The callers therefore wait for the property to change.
    XSync(display, False);
    return true;
}

bool SuiteSession::switchToDesktop(int desktop)
{
    sendRootMessage("_NET_CURRENT_DESKTOP", desktop);
    // Desktops count from 0, so the -1 of a missing property matches none of them.
    return theListener->waitFor([&] { return rootCardinal("_NET_CURRENT_DESKTOP") == desktop; }, 5000);
}

bool SuiteSession::setShowingDesktop(bool showing)
{
    sendRootMessage("_NET_SHOWING_DESKTOP", showing ? 1 : 0);
    return theListener->waitFor([&] { return rootCardinal("_NET_SHOWING_DESKTOP") == (showing ? 1 : 0); }, 5000);
}
