#include "platform/accessibility.h"
#include "platform/platformservice.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(accessibilityLog, "vorn.platform.accessibility", QtWarningMsg)

int disabled(const char* operation)
{
    qCDebug(accessibilityLog) << operation << ": the accessibility interface is not available on this host";
    return Accessibility::APIDisabled;
}
}

bool Accessibility::isProcessTrusted(bool prompt)
{
    if (prompt)
        recordPrompt();
    qCDebug(accessibilityLog) << "accessibility trust asked for" << (prompt ? "with" : "without")
                              << "a prompt: not trusted on this host";
    return false;
}

AccessibilityElement Accessibility::applicationElement(qint64)
{
    return AccessibilityElement();
}

AccessibilityElement Accessibility::systemWideElement()
{
    return AccessibilityElement();
}

int Accessibility::elementAtPosition(const QPointF&, AccessibilityElement* element)
{
    *element = AccessibilityElement();
    return disabled("element at a position");
}

int Accessibility::elementAtPosition(const AccessibilityElement&, const QPointF& point, AccessibilityElement* element)
{
    return elementAtPosition(point, element);
}

bool Accessibility::isAPIEnabled()
{
    qCDebug(accessibilityLog) << "access for assistive devices asked for: off on this host";
    return false;
}

int Accessibility::copyActionNames(const AccessibilityElement&, QStringList* names)
{
    names->clear();
    return disabled("action names");
}

int Accessibility::copyActionDescription(const AccessibilityElement&, const QString&, QString* description)
{
    description->clear();
    return disabled("action description");
}

int Accessibility::copyAttributeNames(const AccessibilityElement&, QStringList* names)
{
    names->clear();
    return disabled("attribute names");
}

void Accessibility::retainElement(const AccessibilityElement&)
{
}

void Accessibility::releaseElement(const AccessibilityElement&)
{
}

bool Accessibility::runAppleScript(const QString& source, QString* errorDictionary)
{
    recordRequest(QStringLiteral("applescript ") + source);
    *errorDictionary = QStringLiteral("{ NSAppleScriptErrorMessage = \"no AppleScript on this host\"; }");
    return false;
}

void Accessibility::openPrivacySettings(const QString& location)
{
    recordRequest(QStringLiteral("open ") + location);
    qCDebug(accessibilityLog) << "privacy settings" << location << "asked for: none on this host";
}

QStringList Accessibility::requests() const
{
    QMutexLocker lock(&theMutex);
    return theRequests;
}

void Accessibility::recordRequest(const QString& request)
{
    QMutexLocker lock(&theMutex);
    theRequests.append(request);
}

int Accessibility::elementPid(const AccessibilityElement&, qint64* pid)
{
    *pid = 0;
    return disabled("element process");
}

qint64 Accessibility::windowOwnerAtPosition(const QPointF&)
{
    qCDebug(accessibilityLog) << "window owner asked for: no window server lookup on this host";
    return 0;
}

int Accessibility::copyAttributeValue(const AccessibilityElement&, const QString&, QVariant* value)
{
    *value = QVariant();
    return disabled("attribute copy");
}

int Accessibility::isAttributeSettable(const AccessibilityElement&, const QString&, bool* settable)
{
    *settable = false;
    return disabled("attribute check");
}

int Accessibility::setAttributeValue(const AccessibilityElement&, const QString&, const QVariant&)
{
    return disabled("attribute change");
}

int Accessibility::performAction(const AccessibilityElement&, const QString&)
{
    return disabled("action");
}

int Accessibility::addNotificationObserver(qint64, const AccessibilityElement&, const QString&, QObject*,
                                           std::function<void()>)
{
    return disabled("observer");
}

int Accessibility::prompts() const
{
    QMutexLocker lock(&theMutex);
    return thePrompts;
}

void Accessibility::clearPrompts()
{
    QMutexLocker lock(&theMutex);
    thePrompts = 0;
}

void Accessibility::recordPrompt()
{
    QMutexLocker lock(&theMutex);
    ++thePrompts;
}

Accessibility& Accessibility::instance()
{
    return PlatformService<Accessibility>::get();
}

void Accessibility::setInstance(Accessibility* fake)
{
    PlatformService<Accessibility>::set(fake);
}
