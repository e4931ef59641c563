#pragma once

#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QObject;

// An element of the accessibility tree (an application, a window, a button, ...); a null one names
// nothing.
struct AccessibilityElement
{
    quint64 id = 0;

    bool isNull() const { return id == 0; }
    bool operator==(const AccessibilityElement& other) const { return id == other.id; }
    bool operator!=(const AccessibilityElement& other) const { return id != other.id; }
};
Q_DECLARE_METATYPE(AccessibilityElement)

// The accessibility interface: the Linux counterpart of the Accessibility services (the process
// trust check AXIsProcessTrustedWithOptions and the AXUIElement queries, actions and observers).
// The apps install the X desktop's trust (X11Accessibility); the implementation here, for
// programs without a desktop, answers "not trusted". Every element operation fails with
// APIDisabled; features take their documented fallback. Every request that asks the user to grant
// the trust (a prompt) is counted and written to the "vorn.platform.accessibility" logging
// category at debug level. Tests put a fake element tree in its place.
class Accessibility
{
public:
    // The interface's error codes (AXError).
    enum Error {
        Success = 0,
        Failure = -25200,
        IllegalArgument = -25201,
        InvalidUIElement = -25202,
        CannotComplete = -25204,
        AttributeUnsupported = -25205,
        ActionUnsupported = -25206,
        NotificationUnsupported = -25207,
        APIDisabled = -25211,
        NoValue = -25212,
    };

    virtual ~Accessibility() = default;

    // Whether this process is trusted to use the accessibility interface; with prompt the user is
    // asked to grant it where the system can ask.
    virtual bool isProcessTrusted(bool prompt);

    // The element of a running application (null when there is none).
    virtual AccessibilityElement applicationElement(qint64 pid);
    // The system-wide element, whose AXFocusedApplication is the front application.
    virtual AccessibilityElement systemWideElement();
    // The element at a desktop point, as the system-wide element hit-tests it.
    virtual int elementAtPosition(const QPointF& point, AccessibilityElement* element);
    // The same hit test within root (the system-wide element or an application's); the system
    // service asks the system-wide one whatever the root.
    virtual int elementAtPosition(const AccessibilityElement& root, const QPointF& point, AccessibilityElement* element);
    // The global switch for access for assistive devices (the check before macOS 10.9).
    virtual bool isAPIEnabled();
    // The names of the actions the element offers (AXPress, AXOpen, ...).
    virtual int copyActionNames(const AccessibilityElement& element, QStringList* names);
    // The text that describes one of them.
    virtual int copyActionDescription(const AccessibilityElement& element, const QString& action,
                                      QString* description);
    // The names of the element's attributes, in the order the element gives them.
    virtual int copyAttributeNames(const AccessibilityElement& element, QStringList* names);
    // Element references follow the copy rule: every element a call hands out on its own (an
    // element attribute, the application and system-wide elements, a hit) is retained for the
    // caller, who releases it; elements of an AXChildren list live as long as the list. The
    // system implementation keeps no count.
    virtual void retainElement(const AccessibilityElement& element);
    virtual void releaseElement(const AccessibilityElement& element);
    // The process of the application that owns the element.
    virtual int elementPid(const AccessibilityElement& element, qint64* pid);
    // The process owning the window at a desktop point (the window server's lookup); 0 when none.
    virtual qint64 windowOwnerAtPosition(const QPointF& point);
    // An attribute's value: elements (AXParent, AXFocusedApplication, AXCloseButton, ...) as an
    // AccessibilityElement, AXChildren as a QList<AccessibilityElement>. The other Core Foundation
    // types come as: strings QString; numbers double (the floating types) or int/qlonglong;
    // booleans bool; arrays QStringList or QVariantList; the null object a std::nullptr_t; URLs
    // QUrl; point and size values QPointF and QSizeF; dictionaries QVariantMap; dates QDateTime;
    // data QByteArray.
    virtual int copyAttributeValue(const AccessibilityElement& element, const QString& attribute, QVariant* value);
    virtual int isAttributeSettable(const AccessibilityElement& element, const QString& attribute, bool* settable);
    virtual int setAttributeValue(const AccessibilityElement& element, const QString& attribute, const QVariant& value);
    virtual int performAction(const AccessibilityElement& element, const QString& action);
    // Watches for the notification of the element (of the pid's application): the callback runs
    // once, in the thread of context, when it comes (an observer on that thread's run loop).
    virtual int addNotificationObserver(qint64 pid, const AccessibilityElement& element, const QString& notification,
                                        QObject* context, std::function<void()> callback);

    // Runs an AppleScript (the System Events switch for assistive devices); false with the error
    // dictionary's text when it failed. There is no AppleScript here: it fails.
    virtual bool runAppleScript(const QString& source, QString* errorDictionary);
    // Opens the Accessibility privacy settings: a System Preferences address or a preference
    // pane's path. Nothing to open here.
    virtual void openPrivacySettings(const QString& location);
    // The scripts run and the settings opened, in order ("applescript <source>",
    // "open <location>").
    QStringList requests() const;

    // How many prompts were asked for since the start (or the last clearPrompts).
    int prompts() const;
    void clearPrompts();

    static Accessibility& instance();
    // Tests put a fake in place; null restores the system implementation.
    static void setInstance(Accessibility* fake);

protected:
    void recordPrompt();
    void recordRequest(const QString& request);

private:
    mutable QMutex theMutex;
    int thePrompts = 0;
    QStringList theRequests;
};
