#pragma once

// Recording fakes of the platform services, and a guard that puts one in place for a scope.

#include "platform/accessibility.h"
#include "platform/commandrunner.h"
#include "platform/cursorcontrol.h"
#include "platform/displaylist.h"
#include "platform/hideventposter.h"
#include "platform/inputsources.h"
#include "platform/machineid.h"
#include "platform/presentationoptions.h"
#include "platform/processtable.h"
#include "platform/systemclock.h"
#include "platform/systemlog.h"
#include "platform/uinputpointer.h"
#include "platform/useridentity.h"
#include "platform/workspace.h"
#include "platform/x11/syntheticinput.h"

#include <QList>
#include <QMutex>
#include <QStringList>

#include <atomic>

// Puts fake in place of the Service's system implementation until the guard goes.
template <class Service>
class ScopedPlatformFake
{
public:
    explicit ScopedPlatformFake(Service* fake) { Service::setInstance(fake); }
    ~ScopedPlatformFake() { Service::setInstance(nullptr); }
    ScopedPlatformFake(const ScopedPlatformFake&) = delete;
    ScopedPlatformFake& operator=(const ScopedPlatformFake&) = delete;
};

class FakeMachineId : public MachineId
{
public:
    QString id;
    QString platformUuid() const override { return id; }
};

class FakeProcessTable : public ProcessTable
{
public:
    QList<ProcessInfo> table;
    QList<ProcessInfo> processes() const override { return table; }
};

class FakeUserIdentity : public UserIdentity
{
public:
    uint uid = 1000;
    QString name = QStringLiteral("tester");
    bool privileged = false;
    QList<UserAccount> users;

    uint currentUid() const override { return uid; }
    QString currentUserName() const override { return name; }
    bool isPrivileged() const override { return privileged; }
    QList<UserAccount> localUsers() const override { return users; }
};

// Records every command and answers with a preset result.
class RecordingCommandRunner : public CommandRunner
{
public:
    struct Call
    {
        QString program;
        QStringList arguments;
        bool detached;
        QString workingFolder; // of a detached start
    };

    CommandResult result{CommandResult::Finished, 0, {}, {}};
    bool startResult = true;

    CommandResult run(const QString& program, const QStringList& arguments, int) const override
    {
        record({program, arguments, false, QString()});
        return result;
    }
    bool startDetached(const QString& program, const QStringList& arguments, const QString& workingFolder) const override
    {
        record({program, arguments, true, workingFolder});
        return startResult;
    }
    QList<Call> calls() const
    {
        QMutexLocker lock(&theMutex);
        return theCalls;
    }

private:
    void record(const Call& call) const
    {
        QMutexLocker lock(&theMutex);
        theCalls.append(call);
    }
    mutable QMutex theMutex;
    mutable QList<Call> theCalls;
};

class RecordingSystemLog : public SystemLog
{
public:
    struct Entry
    {
        Level level;
        QString identity;
        QString message;
    };

    void write(Level level, const QString& identity, const QString& message) override
    {
        QMutexLocker lock(&theMutex);
        theEntries.append({level, identity, message});
    }
    QList<Entry> entries() const
    {
        QMutexLocker lock(&theMutex);
        return theEntries;
    }

private:
    mutable QMutex theMutex;
    QList<Entry> theEntries;
};

// A desktop of the test's choosing.
class FakeDisplayList : public DisplayList
{
public:
    QList<DisplayInfo> list;
    bool available() const override { return true; }
    QList<DisplayInfo> displays() const override { return list; }
};

// Input sources of the test's choosing; records what was selected.
class FakeInputSources : public InputSources
{
public:
    QStringList enabled;
    QStringList selected;

    QStringList enabledSources(const QString& sourceId) const override
    {
        return enabled.contains(sourceId) ? QStringList{sourceId} : QStringList();
    }
    bool select(const QString& sourceId) override
    {
        selected.append(sourceId);
        return enabled.contains(sourceId);
    }
};

// The session poster without an X server: every request is recorded and answered with available,
// and the cursor is where the last mouse event or warp put it.
class RecordingSyntheticInput : public SyntheticInput
{
public:
    bool available = true;

    bool isAvailable() override { return available; }
    bool postMouseEvent(const SyntheticMouseEvent& event) override
    {
        return answer(SyntheticEvent(event));
    }
    bool postScrollEvent(const SyntheticScrollEvent& event) override
    {
        return answer(SyntheticEvent(event));
    }
    bool postKeyEvent(const SyntheticKeyEvent& event) override
    {
        return answer(SyntheticEvent(event));
    }
    bool warpCursor(const QPointF& position) override
    {
        return answer(SyntheticEvent::warpTo(position));
    }
    QPointF cursorLocation() override { return lastPostedLocation(); }

private:
    bool answer(const SyntheticEvent& request)
    {
        record(request);
        return available;
    }
};

// The system poster without the virtual pointer: it opens at once and only records.
class RecordingHidEventPoster : public HidEventPoster
{
public:
    bool opens = true;
    std::atomic<int> opened{0};

    bool open() override
    {
        ++opened;
        return opens;
    }
};

// Stands in for the virtual pointer device: every event written goes to a list the test keeps
// (the poster owns the sink).
class RecordingUinputSink : public UinputSink
{
public:
    explicit RecordingUinputSink(QList<UinputEvent>* events)
        : theEvents(events)
    {
    }
    bool write(const UinputEvent& event) override
    {
        theEvents->append(event);
        return true;
    }

private:
    QList<UinputEvent>* theEvents;
};

// Clocks that move only when the test moves them, from the system's readings at construction;
// sleeps are only recorded.
class FakeSystemClock : public SystemClock
{
public:
    std::atomic<qint64> realtime{SystemClock().realtimeNanoseconds()}; // nanoseconds since 1970
    std::atomic<quint64> monotonic{SystemClock().monotonicNanoseconds()};

    qint64 realtimeNanoseconds() const override { return realtime; }
    quint64 monotonicNanoseconds() const override { return monotonic; }
    void sleep(double seconds) const override
    {
        QMutexLocker lock(&theMutex);
        theSleeps.append(seconds);
    }
    void advanceMilliseconds(double ms)
    {
        realtime += qint64(ms * 1e6);
        monotonic += quint64(ms * 1e6);
    }
    QList<double> sleeps() const
    {
        QMutexLocker lock(&theMutex);
        return theSleeps;
    }

private:
    mutable QMutex theMutex;
    mutable QList<double> theSleeps;
};

// A session and an active application of the test's choosing.
class FakeWorkspace : public Workspace
{
public:
    bool sessionActive = true;
    QString activeBundle;

    bool isSessionActive() const override { return sessionActive; }
    QString activeApplicationBundleName() const override { return activeBundle; }
};

// Records what was asked of the cursor.
class RecordingCursorControl : public CursorControl
{
public:
    enum Request { Hide, ShowOnMouseMovement, Show };

    bool hideResult = true;

    bool hide() override
    {
        record(Hide);
        return hideResult;
    }
    void showOnMouseMovement() override { record(ShowOnMouseMovement); }
    void show() override { record(Show); }
    QList<Request> requests() const
    {
        QMutexLocker lock(&theMutex);
        return theRequests;
    }

private:
    void record(Request request)
    {
        QMutexLocker lock(&theMutex);
        theRequests.append(request);
    }
    mutable QMutex theMutex;
    QList<Request> theRequests;
};

// The accessibility trust of the test's choosing; prompts are counted as by the system service.
class FakeAccessibility : public Accessibility
{
public:
    bool trusted = false;

    bool isProcessTrusted(bool prompt) override
    {
        if (prompt)
            recordPrompt();
        return trusted;
    }
};

// Presentation options that record every request, and refuse each one when asked to.
class FakePresentationOptions : public PresentationOptions
{
public:
    bool refuse = false;
    QList<int> requests;

    void set(int options) override
    {
        requests.append(options);
        if (refuse)
            throw Refused("refused by the test");
        record(options);
    }
};
