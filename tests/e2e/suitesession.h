#pragma once

// One end-to-end session: the suite installed for this test, its desktop, the installed daemon
// with a virtual touch screen (controller type 2, added with vornutils as the README shows) and,
// as a scenario needs them, the tray agent and "VORN Gestures" as the session's user. Touches
// come from touchplayer, linked against the installed libvornapi. Include it after the Qt
// headers: the listener brings Xlib.

#include "installedsuite.h"
#include "suitedesktop.h"
#include "suiteprogram.h"
#include "touchscript.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class XInputListener;

class SuiteSession
{
public:
    enum Programs { DaemonOnly = 0, WithAgent = 1, WithGestures = 2 };

    SuiteSession();
    ~SuiteSession();

    // Installs, starts the desktop, the daemon and the programs, adds the device and waits until
    // a tap reaches the recorder window as a click; false with the reason in error().
    bool start(int programs);
    QString error() const { return theError; }

    InstalledSuite& suite() { return theSuite; }
    SuiteDesktop& desktop() { return theDesktop; }
    SuiteProgram& daemon() { return theDaemon; }
    SuiteProgram& agent() { return theAgent; }
    SuiteProgram& gestures() { return theGestures; }
    XInputListener& listener() { return *theListener; }
    int device() const { return theDevice; }
    TouchScript script(int frameMs = 5) const { return TouchScript(theDevice, desktopSize(), frameMs); }
    static QSize desktopSize() { return QSize(SuiteDesktop::kWidth, SuiteDesktop::kHeight); }

    // Plays the script to its end; false with touchplayer's words in error(). With records, the
    // digitiser records the daemon delivered meanwhile go there, one "record" line each.
    bool play(const TouchScript& script, QByteArray* records = nullptr);
    // Sends the script's frames as a TUIO 1.1 source does, at their pace, to the UDP port on the
    // loopback: a bundle of alive, a set per touching contact (positions over the whole screen)
    // and fseq per frame, and an empty one after the last.
    void playTuio(const TouchScript& script, int port);
    // Taps at the point until the recorder sees a press and a release of the button; false after
    // the bound.
    bool tapUntilClicked(const QPointF& at, int button, int timeoutMs);

    // Global driver settings ("name=value") through vornutils, as a user sets them; with the
    // gestures app running, returns once it has heard of each change. Unset removes them.
    bool set(const QStringList& settings);
    bool unset(const QStringList& settings);
    // The device's own settings, through vornutils.
    bool setOnDevice(const QStringList& settings);
    QString deviceSetting(const QString& name);

    // Starts and stops the daemon; a stopped daemon's clients keep running and reconnect.
    bool startDaemon();
    bool stopDaemon();
    // The agent as that user (-1: this one), with the extra settings in its environment.
    bool startAgent(int uid = -1, const QProcessEnvironment& extra = QProcessEnvironment());
    bool startGestures();

    // The root window's 32-bit property of that name, -1 when it has none.
    long rootCardinal(const char* name) const;
    // Asks the window manager for that desktop, or to show or leave the desktop, and waits for it.
    bool switchToDesktop(int desktop);
    bool setShowingDesktop(bool showing);
    // A window's WM_STATE (1 normal, 3 iconic), -1 when it has none; asks the window manager to
    // make it the active window (which also brings a minimised one back) and waits for it.
    long windowState(unsigned long window) const;
    bool activate(unsigned long window);

private:
    bool addDevice();
    bool waitForSettingsHeard(int before, int changes);
    // A client message to the root window about the window (the root when 0), as pagers send.
    bool sendRootMessage(const char* name, long value, unsigned long about = 0) const;

    InstalledSuite theSuite;
    SuiteDesktop theDesktop;
    SuiteProgram theDaemon;
    SuiteProgram theAgent;
    SuiteProgram theGestures;
    std::unique_ptr<XInputListener> theListener;
    int theDevice = 0;
    QString theError;
};
