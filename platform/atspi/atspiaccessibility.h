#pragma once

#include "platform/atspi/accessibilitybus.h"
#include "platform/x11/x11accessibility.h"

#include <memory>

class AtspiLoop;

// The accessibility interface over AT-SPI 2: elements, attributes, actions and notifications of
// the applications on the session's accessibility bus (libatspi, on an AtspiLoop thread of its
// own). Trust stays the X desktop's (X11Accessibility). Element queries answer APIDisabled while
// the accessibility bus is off or absent (AccessibilityBus, read without waiting); asking for
// trust with a prompt switches an off bus on in the background and then tells the user that
// running applications may need a restart. Every AT-SPI call waits at
// most callTimeoutMs for its application and every query at most queryTimeoutMs for its answer
// (CannotComplete after that), so a hung application costs a gesture a bounded delay. A bus
// missing at start is looked for again every reconnectMs; once the bus connected to goes away,
// every query answers APIDisabled (libatspi cannot start twice in one process). Thread-safe.
class AtspiAccessibility : public X11Accessibility
{
public:
    explicit AtspiAccessibility(const QByteArray& display = QByteArray());
    ~AtspiAccessibility() override;

    bool isProcessTrusted(bool prompt) override;
    bool isAPIEnabled() override;

    AccessibilityElement applicationElement(qint64 pid) override;
    AccessibilityElement systemWideElement() override;
    int elementAtPosition(const QPointF& point, AccessibilityElement* element) override;
    int elementAtPosition(const AccessibilityElement& root, const QPointF& point, AccessibilityElement* element) override;
    int copyActionNames(const AccessibilityElement& element, QStringList* names) override;
    int copyActionDescription(const AccessibilityElement& element, const QString& action, QString* description) override;
    int copyAttributeNames(const AccessibilityElement& element, QStringList* names) override;
    int elementPid(const AccessibilityElement& element, qint64* pid) override;
    qint64 windowOwnerAtPosition(const QPointF& point) override;
    int copyAttributeValue(const AccessibilityElement& element, const QString& attribute, QVariant* value) override;
    int isAttributeSettable(const AccessibilityElement& element, const QString& attribute, bool* settable) override;
    int setAttributeValue(const AccessibilityElement& element, const QString& attribute, const QVariant& value) override;
    int performAction(const AccessibilityElement& element, const QString& action) override;
    int addNotificationObserver(qint64 pid, const AccessibilityElement& element, const QString& notification,
                                QObject* context, std::function<void()> callback) override;

    int callTimeoutMs = 250;
    int queryTimeoutMs = 1500;
    // How often a missing accessibility registry is looked for again.
    int reconnectMs = 1000;

    AccessibilityBus& bus() { return theBus; }

private:
    struct Parts;
    // Runs query on the loop with the tree connected; APIDisabled when the bus is off or absent,
    // CannotComplete when it did not answer in time.
    int query(std::function<int(Parts&)> query);

    AccessibilityBus theBus;
    std::unique_ptr<AtspiLoop> theLoop;
    std::unique_ptr<Parts> theParts; // used on the loop's thread only
};
