#include "platform/atspi/atspiaccessibility.h"

#include "platform/atspi/accessibilitynotice.h"
#include "platform/atspi/atspiattributes.h"
#include "platform/atspi/atspiloop.h"
#include "platform/atspi/atspiobservers.h"
#include "platform/atspi/atspitree.h"

#include <QElapsedTimer>
#include <QLoggingCategory>

#include <atspi/atspi.h>

namespace {
Q_LOGGING_CATEGORY(lcAtspi, "vorn.platform.accessibility", QtWarningMsg)

// Teardown and connection may wait on a registry that does not answer: longer than a query.
constexpr int kSetupWaitMs = 5000;
}

struct AtspiAccessibility::Parts
{
    AtspiTree tree;
    AtspiAttributes attributes{tree};
    AtspiObservers observers{tree};
    QElapsedTimer lastAttempt;

    // Connected to a live bus, or connected when the last attempt is old enough.
    bool ready(int callTimeoutMs, int reconnectMs)
    {
        if (!tree.checkBus()) {
            observers.stop();
            return false;
        }
        if (tree.connected())
            return true;
        if (lastAttempt.isValid() && lastAttempt.elapsed() < reconnectMs)
            return false;
        lastAttempt.start();
        if (!tree.connect(callTimeoutMs))
            return false;
        observers.start();
        return true;
    }
};

AtspiAccessibility::AtspiAccessibility(const QByteArray& display)
    : X11Accessibility(display)
    , theLoop(std::make_unique<AtspiLoop>())
{
    theLoop->run([this] { theParts = std::make_unique<Parts>(); }, kSetupWaitMs);
}

AtspiAccessibility::~AtspiAccessibility()
{
    // The objects hold libatspi references: let them go on the loop's thread.
    theLoop->run([this] {
        theParts.reset();
        atspi_exit();
    }, kSetupWaitMs);
    theLoop.reset();
}

bool AtspiAccessibility::isProcessTrusted(bool prompt)
{
    const bool trusted = X11Accessibility::isProcessTrusted(prompt);
    // Switched on in the background: the notice comes once the bus has said yes.
    if (prompt) {
        theBus.switchOn([](bool switched, const QString& error) {
            if (switched)
                AccessibilityNotice::show();
            else
                qCWarning(lcAtspi) << "cannot switch accessibility on:" << error;
        });
    }
    return trusted;
}

bool AtspiAccessibility::isAPIEnabled()
{
    return theBus.state() == AccessibilityBus::On && X11Accessibility::isAPIEnabled();
}

int AtspiAccessibility::query(std::function<int(Parts&)> work)
{
    if (theBus.state() != AccessibilityBus::On)
        return APIDisabled;
    const int callTimeout = callTimeoutMs, reconnect = reconnectMs;
    Parts* parts = theParts.get();
    int result = CannotComplete;
    const std::function<int()> task = [parts, work = std::move(work), callTimeout, reconnect] {
        if (!parts || !parts->ready(callTimeout, reconnect))
            return int(APIDisabled);
        return work(*parts);
    };
    if (!theLoop->call(task, queryTimeoutMs, &result))
        qCDebug(lcAtspi) << "an accessibility query did not finish within" << queryTimeoutMs << "ms";
    return result;
}

AccessibilityElement AtspiAccessibility::applicationElement(qint64 pid)
{
    auto id = std::make_shared<quint64>(0);
    query([pid, id](Parts& parts) {
        int error = Success;
        *id = parts.tree.application(pid, &error);
        return error;
    });
    return AccessibilityElement{*id};
}

AccessibilityElement AtspiAccessibility::systemWideElement()
{
    return theBus.state() == AccessibilityBus::On ? AccessibilityElement{AtspiTree::kSystemWide}
                                                   : AccessibilityElement();
}

int AtspiAccessibility::elementAtPosition(const QPointF& point, AccessibilityElement* element)
{
    return elementAtPosition(AccessibilityElement{AtspiTree::kSystemWide}, point, element);
}

int AtspiAccessibility::elementAtPosition(const AccessibilityElement& root, const QPointF& point,
                                          AccessibilityElement* element)
{
    auto id = std::make_shared<quint64>(0);
    const quint64 from = root.id;
    const QPoint at = point.toPoint();
    const int error = query([from, at, id](Parts& parts) { return parts.tree.elementAt(from, at, id.get()); });
    *element = AccessibilityElement{error == Success ? *id : 0};
    return error;
}

int AtspiAccessibility::copyActionNames(const AccessibilityElement& element, QStringList* names)
{
    auto out = std::make_shared<QStringList>();
    const quint64 id = element.id;
    const int error = query([id, out](Parts& parts) { return parts.attributes.actionNames(id, out.get()); });
    *names = error == Success ? *out : QStringList();
    return error;
}

int AtspiAccessibility::copyActionDescription(const AccessibilityElement& element, const QString& action,
                                              QString* description)
{
    auto out = std::make_shared<QString>();
    const quint64 id = element.id;
    const int error =
        query([id, action, out](Parts& parts) { return parts.attributes.actionDescription(id, action, out.get()); });
    *description = error == Success ? *out : QString();
    return error;
}

int AtspiAccessibility::copyAttributeNames(const AccessibilityElement& element, QStringList* names)
{
    auto out = std::make_shared<QStringList>();
    const quint64 id = element.id;
    const int error = query([id, out](Parts& parts) { return parts.attributes.names(id, out.get()); });
    *names = error == Success ? *out : QStringList();
    return error;
}

int AtspiAccessibility::elementPid(const AccessibilityElement& element, qint64* pid)
{
    auto out = std::make_shared<qint64>(0);
    const quint64 id = element.id;
    const int error = query([id, out](Parts& parts) {
        AtspiAccessible* object = parts.tree.object(id);
        if (AtspiTree::defunct(object))
            return int(InvalidUIElement);
        *out = AtspiTree::pid(object);
        return *out > 0 ? int(Success) : int(Failure);
    });
    *pid = error == Success ? *out : 0;
    return error;
}

qint64 AtspiAccessibility::windowOwnerAtPosition(const QPointF& point)
{
    auto out = std::make_shared<qint64>(0);
    const QPoint at = point.toPoint();
    query([at, out](Parts& parts) {
        int error = Success;
        if (AtspiAccessible* window = parts.tree.windowAt(at, nullptr, &error)) {
            *out = AtspiTree::pid(window);
            g_object_unref(window);
        }
        return error;
    });
    return *out;
}

int AtspiAccessibility::copyAttributeValue(const AccessibilityElement& element, const QString& attribute,
                                           QVariant* value)
{
    auto out = std::make_shared<QVariant>();
    const quint64 id = element.id;
    const int error =
        query([id, attribute, out](Parts& parts) { return parts.attributes.value(id, attribute, out.get()); });
    *value = error == Success ? *out : QVariant();
    return error;
}

int AtspiAccessibility::isAttributeSettable(const AccessibilityElement& element, const QString& attribute,
                                            bool* settable)
{
    auto out = std::make_shared<bool>(false);
    const quint64 id = element.id;
    const int error =
        query([id, attribute, out](Parts& parts) { return parts.attributes.settable(id, attribute, out.get()); });
    *settable = error == Success && *out;
    return error;
}

int AtspiAccessibility::setAttributeValue(const AccessibilityElement& element, const QString& attribute,
                                          const QVariant& value)
{
    const quint64 id = element.id;
    return query([id, attribute, value](Parts& parts) { return parts.attributes.setValue(id, attribute, value); });
}

int AtspiAccessibility::performAction(const AccessibilityElement& element, const QString& action)
{
    const quint64 id = element.id;
    return query([id, action](Parts& parts) { return parts.attributes.perform(id, action); });
}

int AtspiAccessibility::addNotificationObserver(qint64 pid, const AccessibilityElement& element,
                                                const QString& notification, QObject* context,
                                                std::function<void()> callback)
{
    if (!context || !callback)
        return IllegalArgument;
    const quint64 id = element.id;
    QPointer<QObject> target(context);
    return query([pid, id, notification, target, callback](Parts& parts) {
        return parts.observers.add(pid, id, notification, target.data(), callback);
    });
}
