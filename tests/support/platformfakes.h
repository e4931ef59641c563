#pragma once

// Recording fakes of the platform services, and a guard that puts one in place for a scope.

#include "platform/accessibility.h"
#include "platform/commandrunner.h"
#include "platform/cursorcontrol.h"
#include "platform/displaylist.h"
#include "platform/inputsources.h"
#include "platform/loginitems.h"
#include "platform/machineid.h"
#include "platform/presentationoptions.h"
#include "platform/processtable.h"
#include "platform/screenmagnifier.h"
#include "platform/screenzoomsettings.h"
#include "platform/sound/soundplayer.h"
#include "platform/systemclock.h"
#include "platform/systemactions.h"
#include "platform/systemlog.h"
#include "platform/uinputpointer.h"
#include "platform/useridentity.h"
#include "platform/workspace.h"
#include "platform/desktopactions.h"
#include "platform/eventtaps.h"
#include "platform/quartzeventtap.h"
#include "platform/syntheticinput.h"
#include "eventrecorder.h"
#include "recordinghideventposter.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QStringList>
#include <QSemaphore>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <utility>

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

// Keeps the files it is asked to play (on the GUI thread), and plays none.
class RecordingSoundPlayer : public SoundPlayer
{
public:
    QStringList played;
    void play(const QString& file) override { played << file; }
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
    bool selectFails = false; // an enabled source that cannot be reached (a keyboard that does not answer)

    QStringList enabledSources(const QString& sourceId) const override
    {
        return enabled.contains(sourceId) ? QStringList{sourceId} : QStringList();
    }
    bool select(const QString& sourceId) override
    {
        selected.append(sourceId);
        return enabled.contains(sourceId) && !selectFails;
    }

    // The keyboard: the current and ASCII-capable layouts, layouts without key texts, texts of
    // other layouts (a layout named here answers from its map, Shift and Option ignored), the
    // translations asked for, the keyboard's live state.
    QString current = QString::fromLatin1(kUSLayout);
    QString asciiCapable = QString::fromLatin1(kUSLayout);
    QSet<QString> withoutData;
    QMap<QString, QMap<quint16, QString>> layouts;
    mutable std::atomic<int> translations{0};
    quint64 modifierFlags = 0;
    QSet<quint16> keysDown;

    QString currentKeyboardLayout() const override { return current; }
    QString currentAsciiCapableKeyboardLayout() const override { return asciiCapable; }
    bool hasKeyLayoutData(const QString& layout) const override
    {
        return !withoutData.contains(layout) && (layouts.contains(layout) || InputSources::hasKeyLayoutData(layout));
    }
    QString translateKey(const QString& layout, quint16 keyCode, bool shift, bool option) const override
    {
        ++translations;
        if (layouts.contains(layout))
            return layouts.value(layout).value(keyCode);
        return InputSources::translateKey(layout, keyCode, shift, option);
    }
    quint64 currentModifierFlags() const override { return modifierFlags; }
    bool isKeyDown(quint16 keyCode) const override { return keysDown.contains(keyCode); }
};

// The session poster without an X server: every request is recorded (the latest kRecordLimit of
// them) and answered with available, and the cursor is where the last mouse event or warp put it.
// Quartz mouse events land where they say and pass the taps (QuartzEventTap) as the system
// poster's do.
class RecordingSyntheticInput : public SyntheticInput
{
public:
    static constexpr int kRecordLimit = 4096;

    bool available = true;
    quint64 heldModifiers = 0; // what modifierFlags answers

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
    quint64 modifierFlags() override { return heldModifiers; }
    bool postQuartzEvent(const QuartzEvent& event) override
    {
        const QuartzEvent posted = stamped(event);
        if (!answer(SyntheticEvent(posted)))
            return false;
        if (posted.isMouseEvent())
            QuartzEventTap::dispatchPosted(posted, posted.location);
        return true;
    }
    bool postHidEvent(const HidSystemEvent& event) override { return answer(SyntheticEvent(event)); }

    // The recorded requests, oldest first, and their removal.
    QList<SyntheticEvent> posted() const { return thePosted.events(); }
    void clearPosted() { thePosted.clear(); }
    // The recorded requests of one kind.
    QList<QuartzEvent> quartzEvents() const
    {
        QList<QuartzEvent> events;
        for (const SyntheticEvent& request : posted()) {
            if (request.kind == SyntheticEvent::Quartz)
                events.append(request.quartz);
        }
        return events;
    }
    QList<HidSystemEvent> hidEvents() const
    {
        QList<HidSystemEvent> events;
        for (const SyntheticEvent& request : posted()) {
            if (request.kind == SyntheticEvent::Hid)
                events.append(request.hid);
        }
        return events;
    }

private:
    bool answer(const SyntheticEvent& request)
    {
        thePosted.record(request);
        followLocation(request);
        return available;
    }

    EventRecorder<SyntheticEvent> thePosted{kRecordLimit};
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

// A virtual pointer device that takes every event and keeps none.
class NullUinputSink : public UinputSink
{
public:
    bool write(const UinputEvent&) override { return true; }
};

// The system poster on a NullUinputSink: its own code runs, it opens at once and no uinput device
// is made. For tests that are not about what reaches the pointer.
class NullDeviceHidEventPoster : public HidEventPoster
{
public:
    NullDeviceHidEventPoster() { useDevice(std::make_unique<NullUinputSink>()); }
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
// Reports the session and application it is told, and records the addresses it was asked to
// open.
class FakeWorkspace : public Workspace
{
public:
    bool sessionActive = true;
    QString activeBundle;
    bool openResult = true;
    // What runningApplications answers; launches and terminations are recorded as texts
    // ("launch <path>", "terminate <pid>", "force <pid>", "quit <pid>", "activate"). A launched
    // path in launchable starts the application given for it; a terminated one ends unless its
    // pid is in stubborn.
    QList<RunningApplication> applications;
    QMap<QString, RunningApplication> launchable;
    QMap<QString, QString> installed; // bundle id to path
    QSet<qint64> stubborn;

    QList<RunningApplication> runningApplications() const override
    {
        QMutexLocker lock(&theMutex);
        return applications;
    }
    QString applicationPath(const QString& bundleIdentifier) const override
    {
        QMutexLocker lock(&theMutex);
        return installed.value(bundleIdentifier);
    }
    bool launchApplication(const QString& path) override
    {
        QMutexLocker lock(&theMutex);
        theRequests.append("launch " + path);
        if (!launchable.contains(path))
            return false;
        applications.append(launchable.value(path));
        return true;
    }
    bool terminateApplication(qint64 pid, bool force) override
    {
        QMutexLocker lock(&theMutex);
        theRequests.append(QStringLiteral("%1 %2").arg(force ? "force" : "terminate").arg(pid));
        if (!stubborn.contains(pid)) {
            for (int i = 0; i < applications.size(); ++i) {
                if (applications.at(i).pid == pid)
                    applications.removeAt(i--);
            }
        }
        return true;
    }
    void sendQuitRequest(qint64 pid) override
    {
        QMutexLocker lock(&theMutex);
        theRequests.append(QStringLiteral("quit %1").arg(pid));
    }
    bool activateApplication(qint64 pid) override
    {
        QMutexLocker lock(&theMutex);
        theRequests.append(QStringLiteral("activate %1").arg(pid));
        bool found = false;
        for (RunningApplication& application : applications) {
            application.active = application.pid == pid;
            found = found || application.active;
        }
        return found;
    }
    void activateThisApplication() override
    {
        QMutexLocker lock(&theMutex);
        theRequests.append("activate");
    }
    void setApplications(const QList<RunningApplication>& list)
    {
        QMutexLocker lock(&theMutex);
        applications = list;
    }
    QStringList requests() const
    {
        QMutexLocker lock(&theMutex);
        return theRequests;
    }

    bool isSessionActive() const override { return sessionActive; }
    QString activeApplicationBundleName() const override { return activeBundle; }
    bool openUrl(const QUrl& url) override
    {
        QMutexLocker lock(&theMutex);
        theOpened.append(url.toString());
        return openResult;
    }
    QStringList opened() const
    {
        QMutexLocker lock(&theMutex);
        return theOpened;
    }

private:
    mutable QMutex theMutex;
    QStringList theOpened;
    QStringList theRequests;
};

// Records what was asked of the cursor.
class RecordingCursorControl : public CursorControl
{
public:
    enum Request { HideOnDisplay, ShowOnDisplay, ForceShow, SetsCursorInBackground };
    // One request and the display it named (kMainDisplay for the requests without one).
    struct Entry
    {
        Request request;
        quint32 display;
        bool operator==(const Entry& other) const { return request == other.request && display == other.display; }
    };

    std::atomic<int> backgroundError{0}; // what setting the background property answers
    // Hiding on a display makes the cursor invisible, showing it visible again; a test sets it to
    // stand for another process.
    std::atomic<bool> visible{true};

    bool isVisible() const override { return visible; }
    void hideOnDisplay(quint32 displayId) override
    {
        record(HideOnDisplay, displayId);
        visible = false;
    }
    void showOnDisplay(quint32 displayId) override
    {
        record(ShowOnDisplay, displayId);
        visible = true;
    }
    void forceShow() override
    {
        record(ForceShow);
        visible = true;
    }
    int setSetsCursorInBackground(bool on) override
    {
        if (on)
            record(SetsCursorInBackground);
        return backgroundError;
    }
    QList<Request> requests() const
    {
        QMutexLocker lock(&theMutex);
        QList<Request> requests;
        for (const Entry& entry : theEntries)
            requests.append(entry.request);
        return requests;
    }
    QList<Entry> entries() const
    {
        QMutexLocker lock(&theMutex);
        return theEntries;
    }
    void clear()
    {
        QMutexLocker lock(&theMutex);
        theEntries.clear();
    }

private:
    void record(Request request, quint32 display = kMainDisplay)
    {
        QMutexLocker lock(&theMutex);
        theEntries.append({request, display});
    }
    mutable QMutex theMutex;
    QList<Entry> theEntries;
};

// The window actions without an X server: each request is recorded as a text ("close 10 20",
// "showDesktop", "open /path", "desktop 1", "hideFront") and answered with the public results.
class RecordingDesktopActions : public DesktopActions
{
public:
    bool windowResult = true;
    bool openResult = true;

    bool windowAction(WindowAction action, const QPoint& point) override
    {
        static const char* const names[] = {"close", "minimise", "zoom", "fullscreen"};
        record(QStringLiteral("%1 %2 %3").arg(QLatin1String(names[action])).arg(point.x()).arg(point.y()));
        return windowResult;
    }
    bool toggleShowingDesktop() override
    {
        record(QStringLiteral("showDesktop"));
        return true;
    }
    bool openFile(const QString& path, QString*) override
    {
        record(QStringLiteral("open ") + path);
        return openResult;
    }
    bool switchDesktop(int step) override
    {
        record(QStringLiteral("desktop %1").arg(step));
        return true;
    }
    bool hideFrontApplication() override
    {
        record(QStringLiteral("hideFront"));
        return windowResult;
    }
    QStringList requests() const
    {
        QMutexLocker lock(&theMutex);
        return theRequests;
    }

private:
    void record(const QString& request)
    {
        QMutexLocker lock(&theMutex);
        theRequests.append(request);
    }
    mutable QMutex theMutex;
    QStringList theRequests;
};

// The desktop's system actions as a test gives them: those with a reason are unavailable; each
// request is recorded by the action's number ("perform 0", "release").
class RecordingSystemActions : public SystemActions
{
public:
    QMap<Action, QString> reasons;

    // The callbacks of whenKnown wait for the test's known().
    QString unavailableReason(Action action) override
    {
        QMutexLocker lock(&theMutex);
        return reasons.value(action);
    }
    void whenKnown(QObject* context, std::function<void()> callback) override
    {
        theKnown.append({QPointer<QObject>(context), std::move(callback)});
    }
    void known()
    {
        for (const auto& entry : std::exchange(theKnown, {})) {
            if (entry.first)
                entry.second();
        }
    }
    bool perform(Action action) override
    {
        QMutexLocker lock(&theMutex);
        theRequests.append(QStringLiteral("perform %1").arg(int(action)));
        return !reasons.contains(action);
    }
    void releaseSwitcher() override
    {
        QMutexLocker lock(&theMutex);
        theRequests.append(QStringLiteral("release"));
    }
    QStringList takeRequests()
    {
        QMutexLocker lock(&theMutex);
        QStringList taken;
        taken.swap(theRequests);
        return taken;
    }

private:
    QMutex theMutex;
    QStringList theRequests;
    QList<QPair<QPointer<QObject>, std::function<void()>>> theKnown;
};

// An accessibility tree of the test's making. Elements carry values (texts, flags), element
// attributes (AXParent is kept by the tree, AXChildren lists the children in order) and the
// names of the attributes that may be set. Actions performed and values set are recorded as
// texts ("<id> AXPress", "<id> AXHidden=true"); notification observers are kept for the test to
// fire. The trust is the test's choice; prompts are counted as by the system service.
// Every element handed out on its own is counted as a retain, releases take it back: a test
// checks that what a walk copied was released (outstanding() back to 0). link() and setParent()
// make trees whose children or parents lead back up, as a broken application's may.
class FakeAccessibility : public Accessibility
{
public:
    struct Observer
    {
        qint64 pid;
        AccessibilityElement element;
        QString notification;
        std::function<void()> callback;
    };

    std::atomic<bool> trusted{false}; // read by tap threads while a test grants it
    bool apiEnabled = false;     // the pre-10.9 global switch
    int failingAction = Success; // what performAction answers when not Success
    // How long each attribute read waits first, as one asked of a slow application does (ms);
    // the reads made so far, and the most made at once (every method may be called on any thread).
    std::atomic<int> answerDelayMs{0};
    std::atomic<int> attributeReads{0};
    std::atomic<int> mostReadsAtOnce{0};
    // The observers added; a test on one thread may read them while another adds.
    QList<Observer> observers;
    int observerCount() const
    {
        QMutexLocker lock(&theLock);
        return observers.size();
    }
    Observer takeObserver()
    {
        QMutexLocker lock(&theLock);
        return observers.takeFirst();
    }
    void clearObservers()
    {
        QMutexLocker lock(&theLock);
        observers.clear();
    }
    // Hit tests made, in order (the probes of a search).
    QList<QPointF> hitTests;

    bool isAPIEnabled() override
    {
        QMutexLocker lock(&theLock);
        return apiEnabled;
    }
    void setActions(const AccessibilityElement& element, const QStringList& actions)
    {
        QMutexLocker lock(&theLock);
        theNodes[element.id].actions = actions;
    }
    void setPid(const AccessibilityElement& element, qint64 pid)
    {
        QMutexLocker lock(&theLock);
        theNodes[element.id].pid = pid;
    }
    // Windows of processes at desktop areas, the first match winning.
    void setWindowOwner(const QRect& area, qint64 pid)
    {
        QMutexLocker lock(&theLock);
        theOwners.append({area, pid});
    }
    int copyActionNames(const AccessibilityElement& element, QStringList* names) override
    {
        QMutexLocker lock(&theLock);
        *names = theNodes.value(element.id).actions;
        return theNodes.contains(element.id) ? int(Success) : int(InvalidUIElement);
    }
    int copyActionDescription(const AccessibilityElement& element, const QString& action,
                              QString* description) override
    {
        QMutexLocker lock(&theLock);
        *description = theNodes.value(element.id).actionDescriptions.value(action);
        return theNodes.value(element.id).actionDescriptions.contains(action) ? int(Success) : int(ActionUnsupported);
    }
    void setActionDescription(const AccessibilityElement& element, const QString& action, const QString& text)
    {
        QMutexLocker lock(&theLock);
        theNodes[element.id].actionDescriptions.insert(action, text);
    }
    // Unset: the names of the values the element has; an empty list makes the names unreadable.
    void setAttributeNames(const AccessibilityElement& element, const QStringList& names)
    {
        QMutexLocker lock(&theLock);
        theNodes[element.id].attributeNames = names;
        theNodes[element.id].hasAttributeNames = true;
    }
    int copyAttributeNames(const AccessibilityElement& element, QStringList* names) override
    {
        QMutexLocker lock(&theLock);
        names->clear();
        const Node node = theNodes.value(element.id);
        if (!theNodes.contains(element.id) || (node.hasAttributeNames && node.attributeNames.isEmpty()))
            return InvalidUIElement;
        *names = node.hasAttributeNames ? node.attributeNames : QStringList(node.values.keys());
        return Success;
    }
    void retainElement(const AccessibilityElement& element) override
    {
        QMutexLocker lock(&theLock);
        if (!element.isNull())
            ++theRetains[element.id];
    }
    void releaseElement(const AccessibilityElement& element) override
    {
        QMutexLocker lock(&theLock);
        if (!element.isNull())
            --theRetains[element.id];
    }
    // Retains handed out and not yet released (negative: released too often).
    int retains(const AccessibilityElement& element) const
    {
        QMutexLocker lock(&theLock);
        return theRetains.value(element.id);
    }
    int outstanding() const
    {
        QMutexLocker lock(&theLock);
        int sum = 0;
        for (int count : theRetains)
            sum += count;
        return sum;
    }
    // One more child of parent that keeps its own AXParent (a child list leading back up).
    void link(const AccessibilityElement& parent, const AccessibilityElement& child)
    {
        QMutexLocker lock(&theLock);
        theNodes[parent.id].children.append(child);
    }
    void setParent(const AccessibilityElement& element, const AccessibilityElement& parent)
    {
        QMutexLocker lock(&theLock);
        theNodes[element.id].parent = parent;
    }
    // AXRole reads of each element, to see that a walk visits every element once.
    QMap<quint64, int> roleReads;
    int elementPid(const AccessibilityElement& element, qint64* pid) override
    {
        QMutexLocker lock(&theLock);
        // An element without a pid of its own belongs to its nearest ancestor's process.
        for (quint64 id = element.id; theNodes.contains(id); id = theNodes.value(id).parent.id) {
            if (theNodes.value(id).pid != 0) {
                *pid = theNodes.value(id).pid;
                return Success;
            }
        }
        *pid = 0;
        return InvalidUIElement;
    }
    qint64 windowOwnerAtPosition(const QPointF& point) override
    {
        QMutexLocker lock(&theLock);
        for (const auto& owner : qAsConst(theOwners)) {
            if (owner.first.contains(point.toPoint()))
                return owner.second;
        }
        return 0;
    }
    int elementAtPosition(const AccessibilityElement& root, const QPointF& point, AccessibilityElement* element) override
    {
        QMutexLocker lock(&theLock);
        if (root.isNull()) {
            *element = AccessibilityElement();
            return IllegalArgument;
        }
        return elementAtPosition(point, element);
    }

    bool isProcessTrusted(bool prompt) override
    {
        QMutexLocker lock(&theLock);
        if (prompt)
            recordPrompt();
        return trusted;
    }

    // A new element under parent (null: a root, an application or the system-wide element).
    AccessibilityElement add(const AccessibilityElement& parent, const QVariantMap& values = QVariantMap())
    {
        QMutexLocker lock(&theLock);
        const AccessibilityElement element{++theLastId};
        theNodes[element.id].values = values;
        theNodes[element.id].parent = parent;
        if (!parent.isNull())
            theNodes[parent.id].children.append(element);
        return element;
    }
    void setElementAttribute(const AccessibilityElement& element, const QString& attribute,
                             const AccessibilityElement& value)
    {
        QMutexLocker lock(&theLock);
        theNodes[element.id].elements.insert(attribute, value);
    }
    void setSettable(const AccessibilityElement& element, const QString& attribute)
    {
        QMutexLocker lock(&theLock);
        theNodes[element.id].settable.insert(attribute);
    }
    void setApplication(qint64 pid, const AccessibilityElement& element)
    {
        QMutexLocker lock(&theLock);
        theApplications.insert(pid, element);
    }
    void setSystemWide(const AccessibilityElement& element)
    {
        QMutexLocker lock(&theLock);
        theSystemWide = element;
    }
    // Points inside area hit element.
    void setHit(const QRect& area, const AccessibilityElement& element)
    {
        QMutexLocker lock(&theLock);
        theHits.append({area, element});
    }
    QVariant value(const AccessibilityElement& element, const QString& attribute) const
    {
        QMutexLocker lock(&theLock);
        return theNodes.value(element.id).values.value(attribute);
    }
    QStringList performed() const
    {
        QMutexLocker lock(&theLock);
        return thePerformed;
    }

    AccessibilityElement applicationElement(qint64 pid) override
    {
        QMutexLocker lock(&theLock);
        const AccessibilityElement element = theApplications.value(pid);
        retainElement(element);
        return element;
    }
    AccessibilityElement systemWideElement() override
    {
        QMutexLocker lock(&theLock);
        retainElement(theSystemWide);
        return theSystemWide;
    }
    int elementAtPosition(const QPointF& point, AccessibilityElement* element) override
    {
        QMutexLocker lock(&theLock);
        hitTests.append(point);
        for (const auto& hit : qAsConst(theHits)) {
            if (hit.first.contains(point.toPoint())) {
                *element = hit.second;
                retainElement(hit.second);
                return Success;
            }
        }
        *element = AccessibilityElement();
        return NoValue;
    }
    int copyAttributeValue(const AccessibilityElement& element, const QString& attribute, QVariant* value) override
    {
        ++attributeReads;
        if (answerDelayMs > 0) {
            // Waited without the lock, so that the test's own calls go on meanwhile.
            mostReadsAtOnce = std::max(mostReadsAtOnce.load(), ++theReadsAtOnce);
            QThread::msleep(answerDelayMs);
            --theReadsAtOnce;
        }
        QMutexLocker lock(&theLock);
        *value = QVariant();
        if (!theNodes.contains(element.id))
            return InvalidUIElement;
        const Node& node = theNodes[element.id];
        if (attribute == QLatin1String("AXRole"))
            ++roleReads[element.id];
        if (attribute == QLatin1String("AXChildren"))
            *value = QVariant::fromValue(node.children);
        else if (attribute == QLatin1String("AXParent") && !node.parent.isNull())
            *value = QVariant::fromValue(node.parent);
        else if (node.elements.contains(attribute))
            *value = QVariant::fromValue(node.elements.value(attribute));
        else if (node.values.contains(attribute))
            *value = node.values.value(attribute);
        else
            return AttributeUnsupported;
        if (value->userType() == qMetaTypeId<AccessibilityElement>())
            retainElement(value->value<AccessibilityElement>());
        return Success;
    }
    int isAttributeSettable(const AccessibilityElement& element, const QString& attribute, bool* settable) override
    {
        QMutexLocker lock(&theLock);
        *settable = theNodes.value(element.id).settable.contains(attribute);
        return theNodes.contains(element.id) ? int(Success) : int(InvalidUIElement);
    }
    int setAttributeValue(const AccessibilityElement& element, const QString& attribute, const QVariant& value) override
    {
        QMutexLocker lock(&theLock);
        if (!theNodes.value(element.id).settable.contains(attribute))
            return CannotComplete;
        theNodes[element.id].values.insert(attribute, value);
        thePerformed.append(QStringLiteral("%1 %2=%3").arg(element.id).arg(attribute, value.toString()));
        return Success;
    }
    int performAction(const AccessibilityElement& element, const QString& action) override
    {
        QMutexLocker lock(&theLock);
        if (!theNodes.contains(element.id))
            return InvalidUIElement;
        if (failingAction != Success)
            return failingAction;
        thePerformed.append(QStringLiteral("%1 %2").arg(element.id).arg(action));
        return Success;
    }
    int addNotificationObserver(qint64 pid, const AccessibilityElement& element, const QString& notification, QObject*,
                                std::function<void()> callback) override
    {
        QMutexLocker lock(&theLock);
        observers.append({pid, element, notification, std::move(callback)});
        return Success;
    }

private:
    struct Node
    {
        QVariantMap values;
        QMap<QString, AccessibilityElement> elements;
        QSet<QString> settable;
        AccessibilityElement parent;
        QList<AccessibilityElement> children;
        QStringList actions;
        QMap<QString, QString> actionDescriptions;
        QStringList attributeNames;
        bool hasAttributeNames = false;
        qint64 pid = 0;
    };
    mutable QRecursiveMutex theLock;
    std::atomic<int> theReadsAtOnce{0};
    QMap<quint64, int> theRetains;
    QList<QPair<QRect, qint64>> theOwners;
    quint64 theLastId = 0;
    QMap<quint64, Node> theNodes;
    QMap<qint64, AccessibilityElement> theApplications;
    AccessibilityElement theSystemWide;
    QList<QPair<QRect, AccessibilityElement>> theHits;
    QStringList thePerformed;
};

// Accessibility zoom settings of the test's choosing: the keys present and the observer, which
// the test calls as the change notice.
class FakeScreenZoomSettings : public ScreenZoomSettings
{
public:
    QVariantMap keys;
    std::function<void(const QVariantMap&)> observer;

    bool available() override { return true; }
    bool integerValue(const QString& key, qint64* value) override
    {
        const QVariant stored = keys.value(key);
        if (!stored.isValid() || !stored.canConvert<qint64>() || stored.type() == QVariant::String)
            return false;
        *value = stored.toLongLong();
        return true;
    }
    void addObserver(std::function<void(const QVariantMap&)> changed) override { observer = std::move(changed); }
    void removeObserver() override { observer = nullptr; }
};

// A desktop magnifier that records what it was asked: each zoom's ratio, each pan's move.
class FakeScreenMagnifier : public ScreenMagnifier
{
public:
    QList<double> ratios;
    QList<QPoint> pans;
    double zoomFactor = 1.0;

    bool available() override { return true; }
    void zoomBy(double ratio, const QPoint&) override
    {
        ratios.append(ratio);
        zoomFactor = qBound(1.0, zoomFactor * ratio, kMaximumFactor);
    }
    void panBy(int dx, int dy) override { pans.append({dx, dy}); }
    double factor() override { return zoomFactor; }
};

// Event taps of the test's making: refused while refuse is set; each created tap is kept for the
// test to deliver events to (deliver answers the tap's verdict, PassOn for a disabled tap). A test
// may hold creation up (block) to make a tap thread that does not end when asked.
class FakeEventTaps : public EventTaps
{
public:
    struct FakeTap : Tap
    {
        quint64 mask = 0;
        Option option = ListenOnly;
        Callback callback;
        std::atomic<bool> enabled{true};
        std::atomic<bool>* alive = nullptr;
        ~FakeTap() override
        {
            if (alive)
                alive->store(false);
        }
        void setEnabled(bool on) override { enabled = on; }
        bool isEnabled() const override { return enabled; }
    };

    std::atomic<bool> refuse{false};
    std::atomic<int> attempts{0};
    std::atomic<QSemaphore*> block{nullptr}; // creation waits for a release when set
    // The keyboard grab: refused with the reason when set; whether it is held now.
    QString grabRefusal;
    std::atomic<bool> keyboardGrabbed{false};

    bool grabKeyboard(QString* reason) override
    {
        if (!grabRefusal.isEmpty()) {
            *reason = grabRefusal;
            return false;
        }
        keyboardGrabbed = true;
        return true;
    }
    void releaseKeyboard() override { keyboardGrabbed = false; }

    std::unique_ptr<Tap> createTap(quint64 typeMask, Option option, Callback callback) override
    {
        ++attempts;
        if (QSemaphore* wait = block)
            wait->acquire();
        if (refuse)
            return nullptr;
        auto tap = std::make_unique<FakeTap>();
        tap->mask = typeMask;
        tap->option = option;
        tap->callback = std::move(callback);
        QMutexLocker lock(&theMutex);
        theAlive.append(std::make_shared<std::atomic<bool>>(true));
        tap->alive = theAlive.last().get();
        theTaps.append(tap.get());
        return tap;
    }
    // The newest tap still alive; null when none.
    FakeTap* tap() const
    {
        QMutexLocker lock(&theMutex);
        for (int i = theTaps.size() - 1; i >= 0; --i) {
            if (theAlive.at(i)->load())
                return theTaps.at(i);
        }
        return nullptr;
    }
    // The taps still alive, oldest first.
    QList<FakeTap*> taps() const
    {
        QMutexLocker lock(&theMutex);
        QList<FakeTap*> alive;
        for (int i = 0; i < theTaps.size(); ++i) {
            if (theAlive.at(i)->load())
                alive.append(theTaps.at(i));
        }
        return alive;
    }
    static Verdict deliver(FakeTap* tap, const QuartzEvent& event)
    {
        if (!tap || (!tap->enabled && event.type >= 0))
            return PassOn;
        return tap->callback(event);
    }
    Verdict deliver(const QuartzEvent& event) const
    {
        FakeTap* current = tap();
        if (!current || (!current->enabled && event.type >= 0))
            return PassOn;
        return current->callback(event);
    }

private:
    mutable QMutex theMutex;
    QList<FakeTap*> theTaps;
    QList<std::shared_ptr<std::atomic<bool>>> theAlive;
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

// Login items kept in memory, per scope; each change is recorded ("add User <program>",
// "remove Global <program>"). A scope can be made unreadable or unwritable.
class RecordingLoginItems : public LoginItems
{
public:
    QMap<Scope, QList<LoginItem>> lists;
    QSet<Scope> unreadable;
    QSet<Scope> unwritable;
    QStringList changes;

    bool list(Scope scope, QList<LoginItem>* items) const override
    {
        *items = unreadable.contains(scope) ? QList<LoginItem>() : lists.value(scope);
        return !unreadable.contains(scope);
    }
    bool add(Scope scope, const QString& program, const QString& displayName) override
    {
        if (unwritable.contains(scope))
            return false;
        changes << QStringLiteral("add %1 %2").arg(scopeName(scope), program);
        lists[scope].append({program + QStringLiteral(".desktop"), displayName, program});
        return true;
    }
    bool remove(Scope scope, const LoginItem& item) override
    {
        if (unwritable.contains(scope))
            return false;
        changes << QStringLiteral("remove %1 %2").arg(scopeName(scope), item.program);
        lists[scope].removeAll(item);
        return true;
    }
    static QString scopeName(Scope scope) { return scope == User ? QStringLiteral("User") : QStringLiteral("Global"); }
};
