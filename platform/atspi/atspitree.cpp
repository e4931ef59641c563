#include "platform/atspi/atspitree.h"

#include "platform/accessibility.h"
#include "platform/atspi/atspimapping.h"

#include <QLoggingCategory>

#include <atspi/atspi.h>
#include <dbus/dbus.h>

namespace {
Q_LOGGING_CATEGORY(lcTree, "vorn.platform.accessibility", QtWarningMsg)

bool isWindowRole(AtspiRole role)
{
    return role == ATSPI_ROLE_FRAME || role == ATSPI_ROLE_WINDOW || role == ATSPI_ROLE_DIALOG
           || role == ATSPI_ROLE_ALERT || role == ATSPI_ROLE_FILE_CHOOSER;
}

}

AtspiTree::~AtspiTree()
{
    drop();
}

bool AtspiTree::connect(int timeoutMs)
{
    if (theConnected)
        return true;
    if (theLost)
        return false;
    if (!theStarted) {
        if (theStartFailed)
            atspi_exit(); // a start that found no bus leaves libatspi marked as started
        theStartFailed = atspi_init() > 1;
        if (theStartFailed)
            return false;
        theStarted = true;
        atspi_set_main_context(g_main_context_get_thread_default());
        atspi_set_timeout(timeoutMs, timeoutMs);
        DBusConnection* bus = atspi_get_a11y_bus();
        // A bus that goes away ends our calls, not the process.
        if (bus)
            dbus_connection_set_exit_on_disconnect(bus, FALSE);
        theBus = bus;
    }
    AtspiAccessible* desktop = atspi_get_desktop(0);
    GError* error = nullptr;
    atspi_accessible_get_child_count(desktop, &error);
    g_object_unref(desktop);
    if (error) {
        qCDebug(lcTree) << "the accessibility registry does not answer:" << error->message;
        g_error_free(error);
        return false;
    }
    theConnected = true;
    return true;
}

bool AtspiTree::checkBus()
{
    if (!theConnected)
        return !theLost;
    DBusConnection* bus = atspi_get_a11y_bus();
    if (bus && bus == theBus && dbus_connection_get_is_connected(bus))
        return true;
    // libatspi cannot start again in one process: the objects it knows keep the old bus.
    qCWarning(lcTree) << "the accessibility bus went away: accessibility stays off until VORN is started again";
    drop();
    theLost = true;
    return false;
}

void AtspiTree::drop()
{
    for (AtspiAccessible* object : qAsConst(theObjects))
        g_object_unref(object);
    theObjects.clear();
    theIds.clear();
    theFocus = 0;
    theFocusByPid.clear();
    theConnected = false;
}

quint64 AtspiTree::adopt(AtspiAccessible* object)
{
    if (!object)
        return 0;
    const auto known = theIds.constFind(object);
    if (known != theIds.constEnd()) {
        g_object_unref(object); // the tree holds one already
        return known.value();
    }
    const quint64 id = theNextId++;
    theObjects.insert(id, object);
    theIds.insert(object, id);
    trim();
    return id;
}

void AtspiTree::trim()
{
    while (theObjects.size() > maxElements) {
        const auto oldest = theObjects.begin();
        theIds.remove(oldest.value());
        for (auto focus = theFocusByPid.begin(); focus != theFocusByPid.end();)
            focus = focus.value() == oldest.key() ? theFocusByPid.erase(focus) : std::next(focus);
        if (theFocus == oldest.key())
            theFocus = 0;
        g_object_unref(oldest.value());
        theObjects.erase(oldest);
    }
}

AtspiAccessible* AtspiTree::object(quint64 id) const
{
    return theObjects.value(id, nullptr);
}

int AtspiTree::takeError(GError** error)
{
    if (!*error)
        return Accessibility::Success;
    const int code = AtspiMapping::error(QString::fromUtf8((*error)->message));
    g_clear_error(error);
    return code;
}

bool AtspiTree::hasState(AtspiAccessible* object, int state)
{
    AtspiStateSet* states = atspi_accessible_get_state_set(object);
    const bool found = states && atspi_state_set_contains(states, AtspiStateType(state));
    if (states)
        g_object_unref(states);
    return found;
}

bool AtspiTree::defunct(AtspiAccessible* object)
{
    return !object || hasState(object, ATSPI_STATE_DEFUNCT);
}

QRect AtspiTree::extents(AtspiAccessible* object, int* error)
{
    AtspiComponent* component = atspi_accessible_get_component_iface(object);
    if (!component) {
        *error = Accessibility::AttributeUnsupported;
        return QRect();
    }
    GError* failure = nullptr;
    AtspiRect* rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &failure);
    g_object_unref(component);
    *error = takeError(&failure);
    QRect result;
    if (rect) {
        if (*error == Accessibility::Success)
            result = QRect(rect->x, rect->y, rect->width, rect->height);
        g_boxed_free(ATSPI_TYPE_RECT, rect);
    }
    return result;
}

qint64 AtspiTree::pid(AtspiAccessible* object)
{
    GError* error = nullptr;
    const guint pid = atspi_accessible_get_process_id(object, &error);
    if (error) {
        g_error_free(error);
        return 0;
    }
    return qint64(pid);
}

QList<AtspiAccessible*> AtspiTree::applications(int* error)
{
    QList<AtspiAccessible*> found;
    AtspiAccessible* desktop = atspi_get_desktop(0);
    GError* failure = nullptr;
    const int count = qMin(atspi_accessible_get_child_count(desktop, &failure), maxApplications);
    *error = takeError(&failure);
    for (int i = 0; i < count && *error == Accessibility::Success; ++i) {
        if (AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop, i, &failure))
            found.append(application);
        g_clear_error(&failure); // one application that went leaves the others
    }
    g_object_unref(desktop);
    return found;
}

quint64 AtspiTree::application(qint64 processId, int* error)
{
    quint64 id = 0;
    for (AtspiAccessible* application : applications(error)) {
        if (id == 0 && processId > 0 && pid(application) == processId)
            id = adopt(application);
        else
            g_object_unref(application);
    }
    return id;
}

AtspiAccessible* AtspiTree::windowAt(const QPoint& point, AtspiAccessible* only, int* error)
{
    QList<AtspiAccessible*> owners;
    if (only)
        owners.append(static_cast<AtspiAccessible*>(g_object_ref(only)));
    else
        owners = applications(error);
    AtspiAccessible* best = nullptr;
    bool bestActive = false;
    for (AtspiAccessible* application : qAsConst(owners)) {
        GError* failure = nullptr;
        const int count = qMin(atspi_accessible_get_child_count(application, &failure), maxWindows);
        g_clear_error(&failure);
        for (int i = 0; i < count && !bestActive; ++i) {
            AtspiAccessible* window = atspi_accessible_get_child_at_index(application, i, &failure);
            g_clear_error(&failure);
            int extentError = Accessibility::Success;
            if (!window || !hasState(window, ATSPI_STATE_SHOWING) || hasState(window, ATSPI_STATE_ICONIFIED)
                || !extents(window, &extentError).contains(point)) {
                if (window)
                    g_object_unref(window);
                continue;
            }
            // Without a stacking order from the bus, the active window is the one on top.
            const bool active = hasState(window, ATSPI_STATE_ACTIVE);
            if (!best || active) {
                if (best)
                    g_object_unref(best);
                best = window;
                bestActive = active;
            } else {
                g_object_unref(window);
            }
        }
        g_object_unref(application);
    }
    return best;
}

int AtspiTree::elementAt(quint64 root, const QPoint& point, quint64* element)
{
    *element = 0;
    int error = Accessibility::Success;
    AtspiAccessible* start = root == kSystemWide ? nullptr : object(root);
    if (root != kSystemWide && root != 0 && !start)
        return Accessibility::InvalidUIElement;
    AtspiAccessible* current = nullptr;
    if (!start || atspi_accessible_get_role(start, nullptr) == ATSPI_ROLE_APPLICATION)
        current = windowAt(point, start, &error);
    else
        current = static_cast<AtspiAccessible*>(g_object_ref(start));
    if (!current)
        return error == Accessibility::Success ? Accessibility::NoValue : error;
    for (int depth = 0; depth < maxDepth; ++depth) {
        AtspiComponent* component = atspi_accessible_get_component_iface(current);
        if (!component)
            break;
        GError* failure = nullptr;
        AtspiAccessible* hit =
            atspi_component_get_accessible_at_point(component, point.x(), point.y(), ATSPI_COORD_TYPE_SCREEN, &failure);
        g_object_unref(component);
        g_clear_error(&failure); // the deepest element answered so far stands
        if (!hit || hit == current) {
            if (hit)
                g_object_unref(hit);
            break;
        }
        g_object_unref(current);
        current = hit;
    }
    *element = adopt(current);
    return Accessibility::Success;
}

int AtspiTree::children(AtspiAccessible* parent, QList<quint64>* ids)
{
    ids->clear();
    GError* failure = nullptr;
    const int count = qMin(atspi_accessible_get_child_count(parent, &failure), maxChildren);
    const int error = takeError(&failure);
    if (error != Accessibility::Success)
        return error;
    for (int i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(parent, i, &failure);
        g_clear_error(&failure);
        if (child)
            ids->append(adopt(child));
    }
    return Accessibility::Success;
}

quint64 AtspiTree::window(AtspiAccessible* object)
{
    AtspiAccessible* current = static_cast<AtspiAccessible*>(g_object_ref(object));
    for (int depth = 0; current && depth < maxDepth; ++depth) {
        const AtspiRole role = atspi_accessible_get_role(current, nullptr);
        if (isWindowRole(role))
            return adopt(current);
        if (role == ATSPI_ROLE_APPLICATION || role == ATSPI_ROLE_DESKTOP_FRAME)
            break;
        AtspiAccessible* parent = atspi_accessible_get_parent(current, nullptr);
        g_object_unref(current);
        current = parent;
    }
    if (current)
        g_object_unref(current);
    return 0;
}

void AtspiTree::rememberFocus(AtspiAccessible* object)
{
    const qint64 owner = pid(object);
    theFocus = adopt(static_cast<AtspiAccessible*>(g_object_ref(object)));
    if (owner > 0)
        theFocusByPid.insert(owner, theFocus);
}

quint64 AtspiTree::focused(qint64 processId)
{
    const quint64 id = processId > 0 ? theFocusByPid.value(processId) : theFocus;
    AtspiAccessible* candidate = object(id);
    if (candidate && !defunct(candidate) && hasState(candidate, ATSPI_STATE_FOCUSED))
        return id;
    return searchFocus(processId);
}

quint64 AtspiTree::searchFocus(qint64 processId)
{
    // Before any focus event (or after the remembered one lost it): ask the active window.
    int error = Accessibility::Success;
    AtspiAccessible* active = nullptr;
    for (AtspiAccessible* application : applications(&error)) {
        if (!active && (processId <= 0 || pid(application) == processId))
            active = activeWindow(application);
        g_object_unref(application);
    }
    if (!active)
        return 0;
    quint64 found = 0;
    if (hasState(active, ATSPI_STATE_FOCUSED)) {
        found = adopt(static_cast<AtspiAccessible*>(g_object_ref(active)));
    } else if (AtspiCollection* collection = atspi_accessible_get_collection_iface(active)) {
        AtspiStateSet* states = atspi_state_set_new(nullptr);
        atspi_state_set_add(states, ATSPI_STATE_FOCUSED);
        AtspiMatchRule* rule = atspi_match_rule_new(states, ATSPI_Collection_MATCH_ALL, nullptr,
                                                    ATSPI_Collection_MATCH_NONE, nullptr, ATSPI_Collection_MATCH_NONE,
                                                    nullptr, ATSPI_Collection_MATCH_NONE, FALSE);
        GError* failure = nullptr;
        GArray* matches = atspi_collection_get_matches(collection, rule, ATSPI_Collection_SORT_ORDER_CANONICAL, 1,
                                                       TRUE, &failure);
        g_clear_error(&failure);
        if (matches) {
            if (matches->len > 0)
                found = adopt(g_array_index(matches, AtspiAccessible*, 0));
            for (guint i = 1; i < matches->len; ++i)
                g_object_unref(g_array_index(matches, AtspiAccessible*, i));
            g_array_free(matches, TRUE);
        }
        g_object_unref(rule);
        g_object_unref(states);
        g_object_unref(collection);
    }
    g_object_unref(active);
    return found;
}

AtspiAccessible* AtspiTree::activeWindow(AtspiAccessible* application)
{
    GError* failure = nullptr;
    const int count = qMin(atspi_accessible_get_child_count(application, &failure), maxWindows);
    g_clear_error(&failure);
    for (int i = 0; i < count; ++i) {
        AtspiAccessible* window = atspi_accessible_get_child_at_index(application, i, &failure);
        g_clear_error(&failure);
        if (window && hasState(window, ATSPI_STATE_ACTIVE))
            return window;
        if (window)
            g_object_unref(window);
    }
    return nullptr;
}
