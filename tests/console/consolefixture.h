#pragma once

// The agent's classes in a test process: the real daemon on a free port with a temporary root
// and virtual devices of the catalogue's controller 2, this process's library opened toward it,
// and the platform services of the session replaced by fakes (the displays, the programs the
// agent starts, the accessibility trust, both mouse posters, the workspace's browser and the
// sound output).

#include "apitest.h"
#include "daemonprocess.h"
#include "platformfakes.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>

class ConsoleFixture
{
public:
    // The handles of the virtual devices made before the daemon starts, SQL statements run on
    // its database before it starts (after the devices are made), and lines for its ini file.
    explicit ConsoleFixture(const QList<int>& devices = {7, 8}, const QStringList& statements = QStringList(),
                            const QByteArray& extraIni = QByteArray());
    // Closes the library and stops the daemon.
    ~ConsoleFixture();

    // Lays the root, starts the daemon, opens the library and waits for the connection; false,
    // with the reason in error(), when any of it fails.
    bool start();
    QString error() const { return theError; }
    DaemonProcess& daemon() { return *theDaemon; }

    // Settings of the daemon: handle 0 the global value, a device its own value.
    static bool set(unsigned char handle, const QString& name, const QString& value);
    static QString get(unsigned char handle, const QString& name);
    // Deletes a value (a device's own, or the global one).
    static bool remove(unsigned char handle, const QString& name);

    // Returns once every record the daemon sent this process before the call has been handed to
    // the callbacks and the events they posted have been delivered; false on time-out.
    bool drain(int timeoutMs = 10000);
    // The settings-changed records received since the last call (each write makes one).
    int takeSettingsChanges();

    // Puts the session's own posters and display list back in place of the fakes: for tests that
    // watch what reaches a real X server.
    void useSessionServices();

    // A display of the fake desktop.
    static DisplayInfo display(quint32 id, const QString& name, const QRect& geometry, bool primary = false,
                               int rotation = 0);

    // Statements that add a serial controller type with this id to the catalogue (its
    // device_name "Serial touch screen", no controller_matching) and count it in
    // number_of_controllers.
    static QStringList serialControllerType(int id);
    // Statements that add devices of a controller type: never connected unless they are virtual.
    static QStringList devicesOf(int controller, const QList<int>& handles);

    // The host path of a suite tool in a folder as the settings name it ("/Applications/Utilities").
    static QString toolPath(const QString& folder, const QString& name);
    // Writes an executable file there, with its folders; false when any of it fails.
    static bool makeProgram(const QString& path);

    FakeDisplayList displays;
    RecordingCommandRunner commands;
    FakeAccessibility accessibility;
    RecordingHidEventPoster hid; // on a NullUinputSink: no uinput device is made
    RecordingSyntheticInput session;
    FakeWorkspace workspace;
    RecordingSoundPlayer sounds;

private:
    std::unique_ptr<DaemonProcess> theDaemon;
    QList<int> theDevices;
    QStringList theStatements;
    QByteArray theIni;
    QString theError;
    apitest::RecordSink theSentinels;
    apitest::RecordSink theChanges;
    int theChangesSeen = 0;
    bool theOpen = false;
    std::unique_ptr<SyntheticInput> theSessionInput; // outlives the guards that put it back

    ScopedPlatformFake<DisplayList> theDisplaysGuard{&displays};
    ScopedPlatformFake<CommandRunner> theCommandsGuard{&commands};
    ScopedPlatformFake<Accessibility> theAccessibilityGuard{&accessibility};
    ScopedPlatformFake<HidEventPoster> theHidGuard{&hid};
    ScopedPlatformFake<SyntheticInput> theSessionGuard{&session};
    ScopedPlatformFake<Workspace> theWorkspaceGuard{&workspace};
    ScopedPlatformFake<SoundPlayer> theSoundsGuard{&sounds};
};

// The child of a window with that object name; the test ends when there is none.
template <class Widget>
Widget* control(QWidget& window, const char* name)
{
    Widget* widget = window.findChild<Widget*>(name);
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}
