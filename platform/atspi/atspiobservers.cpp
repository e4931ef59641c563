#include "platform/atspi/atspiobservers.h"

#include "platform/accessibility.h"
#include "platform/atspi/atspitree.h"

#include <QLoggingCategory>
#include <QMetaObject>

#include <atspi/atspi.h>

#include <cstring>

namespace {
Q_LOGGING_CATEGORY(lcObservers, "vorn.platform.accessibility", QtWarningMsg)

// Which events tell which notification, and whose element they name: the source itself, or the
// object an event carries (a child removed).
enum class Match { Process, Source, Carried };

struct NotificationRow
{
    const char* notification;
    const char* event;
    Match match;
    bool onlySet; // state changes count only when the state is set
};

const NotificationRow kNotifications[] = {
    {"AXFocusedUIElementChanged", "object:state-changed:focused", Match::Process, true},
    {"AXFocusedWindowChanged", "window:activate", Match::Process, false},
    {"AXWindowCreated", "window:create", Match::Process, false},
    {"AXUIElementDestroyed", "object:state-changed:defunct", Match::Source, true},
    {"AXUIElementDestroyed", "window:destroy", Match::Source, false},
    {"AXUIElementDestroyed", "object:children-changed:remove", Match::Carried, false},
};

bool known(const QString& notification)
{
    for (const NotificationRow& row : kNotifications) {
        if (notification == QLatin1String(row.notification))
            return true;
    }
    return false;
}

AtspiAccessible* carried(AtspiEvent* event)
{
    if (!G_VALUE_HOLDS(&event->any_data, ATSPI_TYPE_ACCESSIBLE))
        return nullptr;
    return static_cast<AtspiAccessible*>(g_value_get_object(&event->any_data));
}
}

AtspiObservers::~AtspiObservers()
{
    stop();
}

bool AtspiObservers::start()
{
    if (theListener)
        return true;
    theListener = atspi_event_listener_new(&AtspiObservers::onEvent, this, nullptr);
    QList<const char*> events;
    for (const NotificationRow& row : kNotifications) {
        if (!events.contains(row.event))
            events.append(row.event);
    }
    bool all = true;
    for (const char* type : qAsConst(events)) {
        GError* error = nullptr;
        if (!atspi_event_listener_register(theListener, type, &error)) {
            qCWarning(lcObservers) << "cannot listen for" << type << ":" << (error ? error->message : "refused");
            all = false;
        }
        g_clear_error(&error);
    }
    return all;
}

void AtspiObservers::stop()
{
    if (!theListener)
        return;
    for (const NotificationRow& row : kNotifications)
        atspi_event_listener_deregister(theListener, row.event, nullptr);
    g_object_unref(theListener);
    theListener = nullptr;
}

int AtspiObservers::add(qint64 pid, quint64 element, const QString& notification, QObject* context,
                        std::function<void()> callback)
{
    if (!known(notification))
        return Accessibility::NotificationUnsupported;
    if (element != AtspiTree::kSystemWide && AtspiTree::defunct(theTree.object(element)))
        return Accessibility::InvalidUIElement;
    if (theObservers.size() >= maxObservers)
        theObservers.removeFirst();
    theObservers.append({pid, element, notification, context, std::move(callback)});
    return Accessibility::Success;
}

void AtspiObservers::onEvent(AtspiEvent* event, void* self)
{
    static_cast<AtspiObservers*>(self)->handle(event);
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

void AtspiObservers::handle(AtspiEvent* event)
{
    if (!event->type || !event->source)
        return;
    const bool focusGained = std::strcmp(event->type, "object:state-changed:focused") == 0 && event->detail1 == 1;
    if (focusGained)
        theTree.rememberFocus(event->source);
    qint64 sourcePid = -1; // asked for once, only when an observer needs it
    for (const NotificationRow& row : kNotifications) {
        if (std::strcmp(event->type, row.event) != 0 || (row.onlySet && event->detail1 != 1))
            continue;
        AtspiAccessible* named = row.match == Match::Carried ? carried(event) : event->source;
        for (int i = 0; i < theObservers.size();) {
            const Observer& observer = theObservers.at(i);
            bool fires = observer.notification == QLatin1String(row.notification);
            if (fires && row.match == Match::Process) {
                if (sourcePid < 0)
                    sourcePid = AtspiTree::pid(event->source);
                fires = observer.pid <= 0 || observer.pid == sourcePid;
            } else if (fires) {
                fires = named && theTree.object(observer.element) == named;
            }
            if (!fires) {
                ++i;
                continue;
            }
            Observer fired = theObservers.takeAt(i);
            if (QObject* context = fired.context.data())
                QMetaObject::invokeMethod(context, std::move(fired.callback), Qt::QueuedConnection);
        }
    }
}
