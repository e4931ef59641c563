#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class AtspiTree;
typedef struct _AtspiEvent AtspiEvent;
typedef struct _AtspiEventListener AtspiEventListener;

// The interface's notifications over AT-SPI events: each observer waits for one notification
// of an element (of a process) and runs its callback once, in its context's thread. Every focus
// event also tells the tree where the focus is. At most maxObservers wait; a new one beyond that
// pushes out the oldest. Lives on the AtspiLoop thread with its tree.
class AtspiObservers
{
public:
    explicit AtspiObservers(AtspiTree& tree) : theTree(tree) {}
    ~AtspiObservers();

    AtspiObservers(const AtspiObservers&) = delete;
    AtspiObservers& operator=(const AtspiObservers&) = delete;

    // Listens on the bus (again after stop); false when the registry refused.
    bool start();
    // Stops listening; waiting observers stay for the next start.
    void stop();

    int add(qint64 pid, quint64 element, const QString& notification, QObject* context,
            std::function<void()> callback);

    int maxObservers = 256;

private:
    struct Observer
    {
        qint64 pid;
        quint64 element;
        QString notification;
        QPointer<QObject> context;
        std::function<void()> callback;
    };

    static void onEvent(AtspiEvent* event, void* self);
    void handle(AtspiEvent* event);

    AtspiTree& theTree;
    AtspiEventListener* theListener = nullptr;
    QList<Observer> theObservers;
};
