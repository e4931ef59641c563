#pragma once

#include <QMap>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QString>

typedef struct _AtspiAccessible AtspiAccessible;
typedef struct _GError GError;

// The accessibility tree as libatspi shows it, with the element ids the interface hands out:
// an id stands for one AT-SPI object (held with a reference) for as long as the tree keeps it,
// so two hits on one button give one id. The oldest ids are let go beyond maxElements (a later
// use of one is an invalid element). Every walk is bounded (applications, windows, children,
// depth). Lives on the AtspiLoop thread: nothing here is thread-safe.
class AtspiTree
{
public:
    // The id of the system-wide element (the desktop with its focus).
    static constexpr quint64 kSystemWide = 1;

    AtspiTree() = default;
    ~AtspiTree();

    AtspiTree(const AtspiTree&) = delete;
    AtspiTree& operator=(const AtspiTree&) = delete;

    // Starts libatspi once and checks that the registry answers; false while no accessibility bus
    // answers, and for good once the bus connected to went away.
    bool connect(int timeoutMs);
    bool connected() const { return theConnected; }
    // False (after letting every element go) once the bus connected to has gone: libatspi then
    // connects to a new one on its own, but the objects it knows keep speaking over the old one.
    bool checkBus();
    // Lets every element go.
    void drop();

    // The id of an object whose reference the caller hands over (null: 0).
    quint64 adopt(AtspiAccessible* object);
    // The object of an id (borrowed); null for the system-wide and unknown ids.
    AtspiAccessible* object(quint64 id) const;

    // The error code of a failed call (clears it); Success when there was none.
    static int takeError(GError** error);
    // Whether the object is gone or its application does not answer.
    static bool defunct(AtspiAccessible* object);
    // Whether the object's state set holds the state (an AtspiStateType); false for an object
    // that cannot answer.
    static bool hasState(AtspiAccessible* object, int state);
    static QRect extents(AtspiAccessible* object, int* error);
    static qint64 pid(AtspiAccessible* object);

    // The running applications (new references; the caller unrefs).
    QList<AtspiAccessible*> applications(int* error);
    // The application with that process; 0 when none.
    quint64 application(qint64 pid, int* error);
    // The top-level window that shows the point (the active one first); new reference or null.
    AtspiAccessible* windowAt(const QPoint& point, AtspiAccessible* application, int* error);
    // The deepest element at the point within root (0 or kSystemWide: the desktop).
    int elementAt(quint64 root, const QPoint& point, quint64* element);
    // The object's children (ids), at most maxChildren.
    int children(AtspiAccessible* object, QList<quint64>* ids);
    // The nearest ancestor (or the object itself) that is a window; 0 when none.
    quint64 window(AtspiAccessible* object);

    // Focus as the focus events told it: the element last focused overall and per process.
    void rememberFocus(AtspiAccessible* object);
    quint64 focused(qint64 pid);
    // An application's active window (new reference); null when none is active.
    AtspiAccessible* activeWindow(AtspiAccessible* application);

    int maxElements = 4096;
    int maxApplications = 256;
    int maxWindows = 64;
    int maxChildren = 1024;
    int maxDepth = 32;

private:
    void trim();
    quint64 searchFocus(qint64 pid);

    bool theConnected = false;
    bool theStarted = false;
    bool theStartFailed = false;
    bool theLost = false;
    void* theBus = nullptr; // the connection libatspi started with, compared only
    quint64 theNextId = kSystemWide + 1;
    QMap<quint64, AtspiAccessible*> theObjects;
    QHash<AtspiAccessible*, quint64> theIds;
    quint64 theFocus = 0;
    QHash<qint64, quint64> theFocusByPid;
};
