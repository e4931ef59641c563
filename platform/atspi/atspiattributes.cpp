#include "platform/atspi/atspiattributes.h"

#include "platform/accessibility.h"
#include "platform/atspi/atspimapping.h"
#include "platform/atspi/atspitree.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <atspi/atspi.h>

namespace {

// What a reader or writer works on: one live object of the tree.
struct Element
{
    AtspiTree& tree;
    quint64 id;
    AtspiAccessible* object;
};

QVariant elementValue(quint64 id)
{
    return QVariant::fromValue(AccessibilityElement{id});
}


QString text(gchar* owned)
{
    const QString result = QString::fromUtf8(owned ? owned : "");
    g_free(owned);
    return result;
}

AtspiMapping::Role roleOf(AtspiAccessible* object)
{
    const AtspiRole role = atspi_accessible_get_role(object, nullptr);
    return AtspiMapping::role(role, role == ATSPI_ROLE_TEXT && AtspiTree::hasState(object, ATSPI_STATE_SINGLE_LINE));
}

bool isTextRole(const Element& e)
{
    const QString role = QString::fromLatin1(roleOf(e.object).role);
    return role == QLatin1String("AXTextField") || role == QLatin1String("AXTextArea");
}

int found(QVariant* value, const QVariant& result)
{
    *value = result;
    return result.isValid() ? Accessibility::Success : Accessibility::NoValue;
}

int readRole(Element& e, QVariant* value)
{
    AtspiAccessible* parent = atspi_accessible_get_parent(e.object, nullptr);
    QString role = QString::fromLatin1(roleOf(e.object).role);
    // A menu that opens from the menu bar is the bar's item.
    if (role == QLatin1String("AXMenu") && parent && atspi_accessible_get_role(parent, nullptr) == ATSPI_ROLE_MENU_BAR)
        role = QStringLiteral("AXMenuBarItem");
    if (parent)
        g_object_unref(parent);
    return found(value, role);
}

int readSubrole(Element& e, QVariant* value)
{
    const char* subrole = roleOf(e.object).subrole;
    return found(value, *subrole ? QVariant(QString::fromLatin1(subrole)) : QVariant());
}

int readRoleDescription(Element& e, QVariant* value)
{
    return found(value, text(atspi_accessible_get_localized_role_name(e.object, nullptr)));
}

int readTitle(Element& e, QVariant* value)
{
    GError* error = nullptr;
    const QString name = text(atspi_accessible_get_name(e.object, &error));
    const int code = AtspiTree::takeError(&error);
    return code != Accessibility::Success ? code : found(value, name);
}

int readDescription(Element& e, QVariant* value)
{
    GError* error = nullptr;
    const QString description = text(atspi_accessible_get_description(e.object, &error));
    const int code = AtspiTree::takeError(&error);
    return code != Accessibility::Success ? code : found(value, description);
}

int readIdentifier(Element& e, QVariant* value)
{
    const QString id = text(atspi_accessible_get_accessible_id(e.object, nullptr));
    return found(value, id.isEmpty() ? QVariant() : QVariant(id));
}

int readValue(Element& e, QVariant* value)
{
    if (AtspiText* texts = atspi_accessible_get_text_iface(e.object)) {
        GError* error = nullptr;
        const int length = qMin(atspi_text_get_character_count(texts, &error), AtspiAttributes::kMaxText);
        const QString contents = error ? QString() : text(atspi_text_get_text(texts, 0, length, &error));
        g_object_unref(texts);
        const int code = AtspiTree::takeError(&error);
        return code != Accessibility::Success ? code : found(value, contents);
    }
    if (AtspiValue* values = atspi_accessible_get_value_iface(e.object)) {
        GError* error = nullptr;
        const double current = atspi_value_get_current_value(values, &error);
        g_object_unref(values);
        const int code = AtspiTree::takeError(&error);
        return code != Accessibility::Success ? code : found(value, current);
    }
    const AtspiRole role = atspi_accessible_get_role(e.object, nullptr);
    if (role == ATSPI_ROLE_CHECK_BOX || role == ATSPI_ROLE_TOGGLE_BUTTON || role == ATSPI_ROLE_RADIO_BUTTON)
        return found(value, AtspiTree::hasState(e.object, ATSPI_STATE_CHECKED) ? 1 : 0);
    return found(value, QVariant());
}

int readEnabled(Element& e, QVariant* value)
{
    return found(value, AtspiTree::hasState(e.object, ATSPI_STATE_ENABLED) || AtspiTree::hasState(e.object, ATSPI_STATE_SENSITIVE));
}

int readFocused(Element& e, QVariant* value)
{
    return found(value, AtspiTree::hasState(e.object, ATSPI_STATE_FOCUSED));
}

int readSelected(Element& e, QVariant* value)
{
    return found(value, AtspiTree::hasState(e.object, ATSPI_STATE_SELECTED));
}

int readMinimized(Element& e, QVariant* value)
{
    return found(value, AtspiTree::hasState(e.object, ATSPI_STATE_ICONIFIED));
}

int readFrame(Element& e, QVariant* value, int part)
{
    int error = Accessibility::Success;
    const QRect rect = AtspiTree::extents(e.object, &error);
    if (error != Accessibility::Success)
        return error;
    const QRectF frame(rect);
    return found(value, part == 0 ? QVariant(frame.topLeft()) : part == 1 ? QVariant(frame.size()) : QVariant(frame));
}

int readPosition(Element& e, QVariant* value) { return readFrame(e, value, 0); }
int readSize(Element& e, QVariant* value) { return readFrame(e, value, 1); }
int readWholeFrame(Element& e, QVariant* value) { return readFrame(e, value, 2); }

int readParent(Element& e, QVariant* value)
{
    if (atspi_accessible_get_role(e.object, nullptr) == ATSPI_ROLE_APPLICATION)
        return found(value, QVariant());
    GError* error = nullptr;
    AtspiAccessible* parent = atspi_accessible_get_parent(e.object, &error);
    const int code = AtspiTree::takeError(&error);
    if (code != Accessibility::Success) {
        if (parent)
            g_object_unref(parent);
        return code;
    }
    return found(value, parent ? elementValue(e.tree.adopt(parent)) : QVariant());
}

int readChildren(Element& e, QVariant* value)
{
    QList<quint64> ids;
    const int code = e.tree.children(e.object, &ids);
    if (code != Accessibility::Success)
        return code;
    QList<AccessibilityElement> children;
    for (quint64 id : qAsConst(ids))
        children.append(AccessibilityElement{id});
    *value = QVariant::fromValue(children);
    return Accessibility::Success;
}

int readWindows(Element& e, QVariant* value)
{
    QList<quint64> ids;
    const int code = e.tree.children(e.object, &ids);
    QList<AccessibilityElement> windows;
    for (quint64 id : qAsConst(ids)) {
        if (QLatin1String(roleOf(e.tree.object(id)).role) == QLatin1String("AXWindow"))
            windows.append(AccessibilityElement{id});
    }
    *value = QVariant::fromValue(windows);
    return code;
}

int readWindow(Element& e, QVariant* value)
{
    const quint64 window = e.tree.window(e.object);
    return found(value, window ? elementValue(window) : QVariant());
}

int readFocusedWindow(Element& e, QVariant* value)
{
    AtspiAccessible* window = e.tree.activeWindow(e.object);
    return found(value, window ? elementValue(e.tree.adopt(window)) : QVariant());
}

int readFocusedElement(Element& e, QVariant* value)
{
    const quint64 focus = e.tree.focused(AtspiTree::pid(e.object));
    return found(value, focus ? elementValue(focus) : QVariant());
}

int readFrontmost(Element& e, QVariant* value)
{
    AtspiAccessible* window = e.tree.activeWindow(e.object);
    if (window)
        g_object_unref(window);
    return found(value, window != nullptr);
}

int readPid(Element& e, QVariant* value)
{
    const qint64 pid = AtspiTree::pid(e.object);
    return found(value, pid > 0 ? QVariant(pid) : QVariant());
}

int readMenuBar(Element& e, QVariant* value)
{
    // An application's menu bar is a child of one of its windows.
    QList<quint64> windows;
    e.tree.children(e.object, &windows);
    for (quint64 window : qAsConst(windows)) {
        QList<quint64> parts;
        e.tree.children(e.tree.object(window), &parts);
        for (quint64 part : qAsConst(parts)) {
            if (atspi_accessible_get_role(e.tree.object(part), nullptr) == ATSPI_ROLE_MENU_BAR)
                return found(value, elementValue(part));
        }
    }
    return found(value, QVariant());
}

int writeFocused(Element& e, const QVariant& value)
{
    if (!value.toBool())
        return Accessibility::IllegalArgument; // focus is given, not taken
    AtspiComponent* component = atspi_accessible_get_component_iface(e.object);
    if (!component)
        return Accessibility::AttributeUnsupported;
    GError* error = nullptr;
    const bool grabbed = atspi_component_grab_focus(component, &error);
    g_object_unref(component);
    const int code = AtspiTree::takeError(&error);
    return code != Accessibility::Success ? code : grabbed ? Accessibility::Success : Accessibility::CannotComplete;
}

int writeValue(Element& e, const QVariant& value)
{
    GError* error = nullptr;
    bool done = false;
    if (value.userType() == QMetaType::QString) {
        AtspiEditableText* editable = atspi_accessible_get_editable_text_iface(e.object);
        if (!editable)
            return Accessibility::AttributeUnsupported;
        done = atspi_editable_text_set_text_contents(editable, value.toString().toUtf8().constData(), &error);
        g_object_unref(editable);
    } else if (value.canConvert<double>()) {
        AtspiValue* values = atspi_accessible_get_value_iface(e.object);
        if (!values)
            return Accessibility::AttributeUnsupported;
        done = atspi_value_set_current_value(values, value.toDouble(), &error);
        g_object_unref(values);
    } else {
        return Accessibility::IllegalArgument;
    }
    const int code = AtspiTree::takeError(&error);
    return code != Accessibility::Success ? code : done ? Accessibility::Success : Accessibility::CannotComplete;
}

bool focusSettable(Element& e)
{
    return AtspiTree::hasState(e.object, ATSPI_STATE_FOCUSABLE);
}

bool valueSettable(Element& e)
{
    if (AtspiEditableText* editable = atspi_accessible_get_editable_text_iface(e.object)) {
        g_object_unref(editable);
        return AtspiTree::hasState(e.object, ATSPI_STATE_EDITABLE);
    }
    if (AtspiValue* values = atspi_accessible_get_value_iface(e.object)) {
        g_object_unref(values);
        return true;
    }
    return false;
}

struct AttributeRow
{
    const char* name;
    int (*read)(Element&, QVariant*);
    int (*write)(Element&, const QVariant&);
    bool (*settable)(Element&);
    bool textOnly; // listed among the names only for elements with text or a value
};

const AttributeRow kAttributes[] = {
    {"AXRole", readRole, nullptr, nullptr, false},
    {"AXSubrole", readSubrole, nullptr, nullptr, false},
    {"AXRoleDescription", readRoleDescription, nullptr, nullptr, false},
    {"AXTitle", readTitle, nullptr, nullptr, false},
    {"AXDescription", readDescription, nullptr, nullptr, false},
    {"AXIdentifier", readIdentifier, nullptr, nullptr, false},
    {"AXValue", readValue, writeValue, valueSettable, true},
    {"AXEnabled", readEnabled, nullptr, nullptr, false},
    {"AXFocused", readFocused, writeFocused, focusSettable, false},
    {"AXSelected", readSelected, nullptr, nullptr, false},
    {"AXPosition", readPosition, nullptr, nullptr, false},
    {"AXSize", readSize, nullptr, nullptr, false},
    {"AXFrame", readWholeFrame, nullptr, nullptr, false},
    {"AXParent", readParent, nullptr, nullptr, false},
    {"AXChildren", readChildren, nullptr, nullptr, false},
    {"AXWindow", readWindow, nullptr, nullptr, false},
    {"AXMinimized", readMinimized, nullptr, nullptr, false},
    {"AXWindows", readWindows, nullptr, nullptr, false},
    {"AXFocusedWindow", readFocusedWindow, nullptr, nullptr, false},
    {"AXFocusedUIElement", readFocusedElement, nullptr, nullptr, false},
    {"AXFrontmost", readFrontmost, nullptr, nullptr, false},
    {"AXMenuBar", readMenuBar, nullptr, nullptr, false},
    {"AXPid", readPid, nullptr, nullptr, false},
};

const AttributeRow* attributeRow(const QString& name)
{
    for (const AttributeRow& row : kAttributes) {
        if (name == QLatin1String(row.name))
            return &row;
    }
    return nullptr;
}

QStringList applicationOnly()
{
    return {QStringLiteral("AXWindows"), QStringLiteral("AXFocusedWindow"), QStringLiteral("AXFocusedUIElement"),
            QStringLiteral("AXFrontmost"), QStringLiteral("AXMenuBar")};
}

// The action index of an interface action name; -1 when the element has none of that name.
int actionIndex(AtspiAction* actions, const QString& action)
{
    const int count = qMin(atspi_action_get_n_actions(actions, nullptr), 64);
    for (int i = 0; i < count; ++i) {
        if (AtspiMapping::actionName(text(atspi_action_get_action_name(actions, i, nullptr))) == action)
            return i;
    }
    return -1;
}

int systemWideValue(AtspiTree& tree, const QString& attribute, QVariant* value)
{
    if (attribute == QLatin1String("AXRole"))
        return found(value, QStringLiteral("AXSystemWide"));
    const quint64 focus = tree.focused(0);
    if (attribute == QLatin1String("AXFocusedUIElement"))
        return found(value, focus ? elementValue(focus) : QVariant());
    if (attribute == QLatin1String("AXFocusedApplication")) {
        int error = Accessibility::Success;
        const qint64 pid = focus ? AtspiTree::pid(tree.object(focus)) : 0;
        const quint64 application = pid > 0 ? tree.application(pid, &error) : 0;
        return found(value, application ? elementValue(application) : QVariant());
    }
    return Accessibility::AttributeUnsupported;
}
}

int AtspiAttributes::names(quint64 element, QStringList* names)
{
    names->clear();
    if (element == AtspiTree::kSystemWide) {
        *names = QStringList{QStringLiteral("AXRole"), QStringLiteral("AXFocusedUIElement"),
                             QStringLiteral("AXFocusedApplication")};
        return Accessibility::Success;
    }
    AtspiAccessible* object = theTree.object(element);
    if (AtspiTree::defunct(object))
        return Accessibility::InvalidUIElement;
    Element e{theTree, element, object};
    const bool application = atspi_accessible_get_role(object, nullptr) == ATSPI_ROLE_APPLICATION;
    const bool hasValue = isTextRole(e) || valueSettable(e);
    for (const AttributeRow& row : kAttributes) {
        const QString name = QString::fromLatin1(row.name);
        if (applicationOnly().contains(name) != application || (row.textOnly && !hasValue))
            continue;
        names->append(name);
    }
    return Accessibility::Success;
}

int AtspiAttributes::value(quint64 element, const QString& attribute, QVariant* value)
{
    *value = QVariant();
    if (element == AtspiTree::kSystemWide)
        return systemWideValue(theTree, attribute, value);
    AtspiAccessible* object = theTree.object(element);
    if (AtspiTree::defunct(object))
        return Accessibility::InvalidUIElement;
    const AttributeRow* row = attributeRow(attribute);
    if (!row)
        return Accessibility::AttributeUnsupported;
    Element e{theTree, element, object};
    return row->read(e, value);
}

int AtspiAttributes::settable(quint64 element, const QString& attribute, bool* settable)
{
    *settable = false;
    AtspiAccessible* object = theTree.object(element);
    if (element == AtspiTree::kSystemWide)
        return Accessibility::Success;
    if (AtspiTree::defunct(object))
        return Accessibility::InvalidUIElement;
    const AttributeRow* row = attributeRow(attribute);
    if (!row)
        return Accessibility::AttributeUnsupported;
    Element e{theTree, element, object};
    *settable = row->settable && row->settable(e);
    return Accessibility::Success;
}

int AtspiAttributes::setValue(quint64 element, const QString& attribute, const QVariant& value)
{
    AtspiAccessible* object = theTree.object(element);
    if (element != AtspiTree::kSystemWide && AtspiTree::defunct(object))
        return Accessibility::InvalidUIElement;
    const AttributeRow* row = attributeRow(attribute);
    if (!row || !row->write || element == AtspiTree::kSystemWide)
        return Accessibility::AttributeUnsupported;
    Element e{theTree, element, object};
    return row->write(e, value);
}

int AtspiAttributes::actionNames(quint64 element, QStringList* names)
{
    names->clear();
    AtspiAccessible* object = theTree.object(element);
    if (AtspiTree::defunct(object))
        return element == AtspiTree::kSystemWide ? Accessibility::Success : Accessibility::InvalidUIElement;
    if (AtspiAction* actions = atspi_accessible_get_action_iface(object)) {
        const int count = qMin(atspi_action_get_n_actions(actions, nullptr), 64);
        for (int i = 0; i < count; ++i) {
            const QString name = AtspiMapping::actionName(text(atspi_action_get_action_name(actions, i, nullptr)));
            if (!name.isEmpty() && !names->contains(name))
                names->append(name);
        }
        g_object_unref(actions);
    }
    if (QLatin1String(roleOf(object).role) == QLatin1String("AXWindow") && !names->contains(QStringLiteral("AXRaise")))
        names->append(QStringLiteral("AXRaise"));
    return Accessibility::Success;
}

int AtspiAttributes::actionDescription(quint64 element, const QString& action, QString* description)
{
    description->clear();
    AtspiAccessible* object = theTree.object(element);
    if (AtspiTree::defunct(object))
        return Accessibility::InvalidUIElement;
    AtspiAction* actions = atspi_accessible_get_action_iface(object);
    if (!actions)
        return Accessibility::ActionUnsupported;
    const int index = actionIndex(actions, action);
    if (index >= 0)
        *description = text(atspi_action_get_description(actions, index, nullptr));
    g_object_unref(actions);
    return index >= 0 ? Accessibility::Success : Accessibility::ActionUnsupported;
}

int AtspiAttributes::perform(quint64 element, const QString& action)
{
    AtspiAccessible* object = theTree.object(element);
    if (AtspiTree::defunct(object))
        return Accessibility::InvalidUIElement;
    Element e{theTree, element, object};
    AtspiAction* actions = atspi_accessible_get_action_iface(object);
    const int index = actions ? actionIndex(actions, action) : -1;
    if (index < 0) {
        if (actions)
            g_object_unref(actions);
        // A window raises by taking the focus, which the window manager gives it.
        if (action == QLatin1String("AXRaise") && QLatin1String(roleOf(object).role) == QLatin1String("AXWindow"))
            return AtspiTree::hasState(object, ATSPI_STATE_ACTIVE) ? Accessibility::Success : writeFocused(e, true);
        return Accessibility::ActionUnsupported;
    }
    GError* error = nullptr;
    const bool done = atspi_action_do_action(actions, index, &error);
    g_object_unref(actions);
    const int code = AtspiTree::takeError(&error);
    return code != Accessibility::Success ? code : done ? Accessibility::Success : Accessibility::CannotComplete;
}
