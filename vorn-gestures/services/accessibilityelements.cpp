#include "vorn-gestures/services/accessibilityelements.h"

#include "platform/systemlog.h"
#include "platform/workspace.h"
#include "vorn-gestures/services/gesturepreferences.h"
#include "vorn-gestures/services/preferencecache.h"
#include "vorn-gestures/services/systemhelpers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QtDebug>

#include <cmath>
#include <memory>

namespace {
const QString kDisabledSignal = QStringLiteral("gesture accessibility disabled signal");
const QString kShowedDialog = QStringLiteral("gesture showed accessibility dialog");
const QString kDialogSignal = QStringLiteral("gesture accessibility show dialog signal");

Accessibility& ax()
{
    return Accessibility::instance();
}

bool readPoint(const AccessibilityElement& element, const QString& attribute, QPointF* point)
{
    QVariant value;
    if (ax().copyAttributeValue(element, attribute, &value) != Accessibility::Success || !value.canConvert<QPointF>())
        return false;
    *point = value.toPointF();
    return true;
}

QRect inclusiveRect(const QRectF& frame)
{
    const int x = int(frame.x()), y = int(frame.y()), w = int(frame.width()), h = int(frame.height());
    return QRect(QPoint(x, y), QPoint(x + w - 1, y + h - 1));
}

QRect emptyRect()
{
    return QRect(QPoint(0, 0), QPoint(-1, -1));
}
}

bool isAccessibilityEnabled()
{
    if (getOSXMinorVersionNumber() < 9)
        return ax().isAPIEnabled();
    return ax().isProcessTrusted(false);
}

void promptForAccessibilityTrust()
{
    ax().isProcessTrusted(true);
}

void enableAssistiveDevicesWithAppleScript()
{
    if (isAccessibilityEnabled())
        return;
    qDebug() << "Enabling Access for Assisitive Devices...";
    // There is no System Events application to script here: the switch stays as it is.
    SystemLog::instance().write(SystemLog::Error, QStringLiteral("VORN Gestures"),
                                QStringLiteral("Enabling accessibility failed! Error dictionary: %1")
                                    .arg(QStringLiteral("{ no AppleScript on this host }")));
    if (ax().isAPIEnabled()) {
        qDebug() << "...done.";
        return;
    }
    qDebug() << "...failed.";
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QMessageBox::warning(nullptr, QStringLiteral("VORN Gestures"),
                             QStringLiteral("Enabling 'Enable Access For Assistive Devices' failed. See Gesture Log for "
                                            "details."));
}

void requestAccessibilityPermission()
{
    if (getOSXMinorVersionNumber() < 9)
        enableAssistiveDevicesWithAppleScript();
    else
        promptForAccessibilityTrust();
}

void watchAccessibilityPermission(int intervalMs)
{
    if (isAccessibilityEnabled()) {
        setIntegerPreference(kDisabledSignal, 0);
        return;
    }
    qWarning() << "VORN Gestures does not have permission to use accessibility features";
    setIntegerPreference(kDisabledSignal, 1);
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(intervalMs);
    QObject::connect(timer, &QTimer::timeout, timer, [timer] {
        if (!isAccessibilityEnabled())
            return;
        qWarning() << "Detected VORN Gestures now has permission to use accessibility features";
        setIntegerPreference(kDisabledSignal, 0);
        timer->stop();
        timer->deleteLater();
    });
    timer->start();
}

void enableAccessibilityOnceAfterInstallation()
{
    if (getBooleanPreference(kShowedDialog, false))
        return;
    qWarning() << "Attempting to enable accessibility for one time after installation";
    requestAccessibilityPermission();
    setBooleanPreference(kShowedDialog, true);
}

void handleAccessibilityDialogSignal()
{
    if (getIntegerPreference(kDialogSignal, 0) != 1)
        return;
    requestAccessibilityPermission();
    setIntegerPreference(kDialogSignal, 0);
}

AccessibilityElement copyUIElementAtPosition(int x, int y, const AccessibilityElement& root)
{
    AccessibilityElement element;
    if (ax().elementAtPosition(root, QPointF(x, y), &element) != Accessibility::Success)
        return AccessibilityElement();
    return element;
}

AccessibilityElement copyUIElementAtScreenPosition(int x, int y)
{
    return copyUIElementAtPosition(x, y, ax().systemWideElement());
}

AccessibilityElement copyUIElementParent(const AccessibilityElement& element)
{
    return elementAttribute(element, QStringLiteral("AXParent"));
}

AccessibilityElement copyFocusedUIElement()
{
    return elementAttribute(ax().systemWideElement(), QStringLiteral("AXFocusedUIElement"));
}

bool uiElementHasBundleIdentifier(const AccessibilityElement& element, const QString& bundleIdentifier)
{
    qint64 pid = 0;
    if (ax().elementPid(element, &pid) != Accessibility::Success)
        return false;
    for (const RunningApplication& application : Workspace::instance().runningApplications()) {
        if (application.pid == pid)
            return application.bundleIdentifier == bundleIdentifier;
    }
    return false;
}

namespace {
bool offersAction(const AccessibilityElement& element, const QStringList& wanted)
{
    if (!isAccessibilityEnabled())
        return false;
    QStringList names;
    if (ax().copyActionNames(element, &names) != Accessibility::Success)
        return false;
    for (const QString& action : wanted) {
        if (names.contains(action))
            return true;
    }
    return false;
}
}

bool uiElementSupportsPress(const AccessibilityElement& element)
{
    return offersAction(element, {QStringLiteral("AXPress")});
}

bool uiElementSupportsPressOrOpen(const AccessibilityElement& element)
{
    return offersAction(element, {QStringLiteral("AXPress"), QStringLiteral("AXOpen")});
}

bool isMenuHoverTarget(const AccessibilityElement& element)
{
    const QString role = uiElementRole(element);
    if (role == QLatin1String("AXMenuItem"))
        return copyUIElementChildren(element).size() == 1;
    if (role != QLatin1String("AXMenuBarItem"))
        return false;
    const AccessibilityElement bar =
        elementAttribute(ax().applicationElement(activeApplicationPid()), QStringLiteral("AXMenuBar"));
    for (const AccessibilityElement& item : copyUIElementChildren(bar)) {
        QVariant selected;
        if (ax().copyAttributeValue(item, QStringLiteral("AXSelected"), &selected) == Accessibility::Success
            && selected.toBool())
            return true;
    }
    return false;
}

bool getUIElementSize(const AccessibilityElement& element, QSizeF& size)
{
    QVariant value;
    if (ax().copyAttributeValue(element, QStringLiteral("AXSize"), &value) != Accessibility::Success
        || !value.canConvert<QSizeF>())
        return false;
    size = value.toSizeF();
    return true;
}

bool getUIElementFrame(const AccessibilityElement& element, QRectF& frame)
{
    QSizeF size;
    QPointF position;
    if (!getUIElementSize(element, size) || !readPoint(element, QStringLiteral("AXPosition"), &position))
        return false;
    frame = QRectF(position, size);
    return true;
}

QRect uiElementRect(const AccessibilityElement& element)
{
    QRectF frame;
    return getUIElementFrame(element, frame) ? inclusiveRect(frame) : emptyRect();
}

QRect uiElementFrameRect(const AccessibilityElement& element)
{
    QVariant value;
    if (ax().copyAttributeValue(element, QStringLiteral("AXFrame"), &value) != Accessibility::Success
        || !value.canConvert<QRectF>())
        return emptyRect();
    return inclusiveRect(value.toRectF());
}

QString uiElementStringAttribute(const AccessibilityElement& element, const QString& attribute)
{
    QString text = textAttribute(element, attribute);
    text.remove(QChar(0xFFFC));
    return text;
}

QString uiElementRole(const AccessibilityElement& element)
{
    return uiElementStringAttribute(element, QStringLiteral("AXRole"));
}

QString uiElementDescription(const AccessibilityElement& element)
{
    return uiElementStringAttribute(element, QStringLiteral("AXDescription"));
}

QList<AccessibilityElement> copyUIElementChildren(const AccessibilityElement& element)
{
    return elementChildren(element);
}

QList<AccessibilityElement> copyUIElementChildrenWithRole(const AccessibilityElement& element, const QString& role)
{
    QList<AccessibilityElement> matching;
    for (const AccessibilityElement& child : elementChildren(element)) {
        if (uiElementRole(child) == role)
            matching.append(child);
    }
    return matching;
}

QString uiElementLogText(const AccessibilityElement& element)
{
    if (element.isNull())
        return QStringLiteral("null pointer");
    QString role = textAttribute(element, QStringLiteral("AXRoleDescription"));
    if (role.isEmpty())
        role = QStringLiteral("no role");
    QString name = textAttribute(element, QStringLiteral("AXTitle"));
    if (name.isEmpty())
        name = textAttribute(element, QStringLiteral("AXValue"));
    if (name.isEmpty()) {
        name = QStringLiteral("no name");
    } else {
        if (name.size() > 60)
            name = name.left(60) + QStringLiteral("...");
        name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    QRectF frame;
    getUIElementFrame(element, frame);
    return QStringLiteral("%1, (%2, %3) (%4 x %5), %6")
        .arg(role)
        .arg(int(frame.x()))
        .arg(int(frame.y()))
        .arg(int(frame.width()))
        .arg(int(frame.height()))
        .arg(name);
}

qint64 windowOwnerPidAtPosition(int x, int y)
{
    return ax().windowOwnerAtPosition(QPointF(x, y));
}

qint64 focusedApplicationPid()
{
    qint64 pid = 0;
    const AccessibilityElement focused = copyFocusedUIElement();
    if (focused.isNull() || ax().elementPid(focused, &pid) != Accessibility::Success)
        return 0;
    return pid;
}

bool activateWindowUnderScreenPosition(int x, int y, std::function<void()> done, int timeoutMs)
{
    if (!isAccessibilityEnabled())
        return false;
    const AccessibilityElement element = copyUIElementAtScreenPosition(x, y);
    if (element.isNull()) {
        qDebug() << "Error: cannot activate window under gesture; unable to get UI element under gesture";
        return false;
    }
    const AccessibilityElement window = copyUIElementWindow(element);
    if (window.isNull()) {
        qDebug() << "Error: cannot activate window under gesture; unable to get window from UI element";
        return false;
    }
    const AccessibilityElement focused = copyFocusedUIElement();
    if (focused.isNull()) {
        qDebug() << "Error: cannot activate window under gesture; unable to get focused UI element";
        return false;
    }
    const AccessibilityElement focusedWindow = copyUIElementWindow(focused);
    if (focusedWindow.isNull()) {
        qDebug() << "Error: cannot activate window under gesture; unable to get focused window";
        return false;
    }
    if (window == focusedWindow) {
        qDebug() << "Window already active";
        return false;
    }
    qint64 pid = 0;
    ax().elementPid(window, &pid);
    if (!Workspace::instance().activateApplication(pid)) {
        qDebug() << "Error: cannot activate window under gesture; unable to activate application";
        return false;
    }
    const int raised = ax().performAction(window, QStringLiteral("AXRaise"));
    if (raised != Accessibility::Success) {
        qDebug() << "Error: cannot activate window under gesture; unable to send activate command to window. Error code:"
                 << raised;
        return false;
    }
    // The timer belongs to the calling thread, so done runs there.
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(30);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, pid, timeoutMs, done = std::move(done)] {
        if (focusedApplicationPid() == pid) {
            if (done)
                done();
        } else if (clock->elapsed() > timeoutMs) {
            qDebug() << "Error: window activation timer has timed out";
        } else {
            return;
        }
        timer->stop();
        timer->deleteLater();
    });
    timer->start();
    return true;
}
