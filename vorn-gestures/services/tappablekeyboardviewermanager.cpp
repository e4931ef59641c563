#include "vorn-gestures/services/tappablekeyboardviewermanager.h"

#include "platform/mackeytable.h"
#include "platform/syntheticinput.h"
#include "vorn-gestures/output/macprimitives.h"
#include "vorn-gestures/services/accessibilityelements.h"
#include "vorn-gestures/services/keyboardviewermanager.h"

#include <QTimer>
#include <QtDebug>

namespace {
bool theInstanceHandedOut = false;

// The secondary-fn bit of the Quartz event flags; Caps Lock is never latched.
constexpr quint64 kFunctionFlag = 0x800000;

quint64 modifierMask(KeyboardViewerTapResult result)
{
    switch (result) {
    case 2: return MacKeyTable::Command;
    case 3: return MacKeyTable::Option;
    case 4: return MacKeyTable::Shift;
    case 5: return MacKeyTable::Control;
    case 6: return kFunctionFlag;
    default: return 0;
    }
}

KeyboardViewerTapResult resultOfDescription(const QString& description)
{
    if (description == QStringLiteral("⌘"))
        return 2;
    if (description == QStringLiteral("⌃"))
        return 5;
    if (description == QStringLiteral("⇧"))
        return 4;
    if (description == QStringLiteral("⌥"))
        return 3;
    const QString lower = description.toLower();
    if (lower == QLatin1String("fn"))
        return 6;
    if (lower == QStringLiteral("⇪"))
        return 7;
    return 1;
}

// The key buttons: the children of the first group of the first window whose first child is a
// button; empty when there is none.
QList<AccessibilityElement> keyButtons(const AccessibilityElement& application)
{
    const QList<AccessibilityElement> windows = copyUIElementChildrenWithRole(application, QStringLiteral("AXWindow"));
    if (windows.isEmpty())
        return {};
    const QList<AccessibilityElement> groups = copyUIElementChildrenWithRole(windows.first(), QStringLiteral("AXGroup"));
    for (const AccessibilityElement& group : groups) {
        const QList<AccessibilityElement> children = copyUIElementChildren(group);
        if (!children.isEmpty() && uiElementRole(children.first()) == QLatin1String("AXButton"))
            return children;
    }
    return {};
}

quint64 hidModifierState()
{
    return SyntheticInput::instance().modifierFlags();
}

void postFlags(quint64 flags)
{
    MacPrimitives::instance().postFlagsChangedEvent(quint32(flags));
}
}

TappableKeyboardViewerManager& TappableKeyboardViewerManager::instance()
{
    static TappableKeyboardViewerManager* manager = [] {
        auto* made = new TappableKeyboardViewerManager(KeyboardViewerManager::instance());
        theInstanceHandedOut = true;
        return made;
    }();
    return *manager;
}

TappableKeyboardViewerManager::TappableKeyboardViewerManager(KeyboardViewerManager& viewer)
{
    if (theInstanceHandedOut)
        qWarning() << "Error: creating more than one instance of singleton class TappableKeyboardViewerManager";
    connect(&viewer, &KeyboardViewerManager::keyboardViewerClosed, this,
            &TappableKeyboardViewerManager::releaseAllPressedModifiers);
    connect(&viewer, &KeyboardViewerManager::keyboardViewerTerminated, this,
            &TappableKeyboardViewerManager::releaseAllPressedModifiers);
}

KeyboardViewerTapResult TappableKeyboardViewerManager::handleTap(const QPoint& point)
{
    const KeyboardViewerTapResult result = classifyKeyboardViewerTap(point);
    if (result == 0)
        return 0;
    if (result == 1) {
        // The manager as context: a test's manager may be gone when the release is due.
        QTimer::singleShot(releaseDelayMs, this, &TappableKeyboardViewerManager::releaseAllPressedModifiers);
    } else {
        toggleLatchedModifier(result);
    }
    return result;
}

void TappableKeyboardViewerManager::releaseAllPressedModifiers()
{
    if (theLatchedModifiers == 0)
        return;
    postFlags(hidModifierState() & ~theLatchedModifiers);
    theLatchedModifiers = 0;
}

KeyboardViewerTapResult TappableKeyboardViewerManager::classifyKeyboardViewerTap(const QPoint& point)
{
    if (!isAccessibilityEnabled())
        return 0;
    const AccessibilityElement application = copyKeyboardViewerApplication();
    if (application.isNull())
        return 0;
    if (copyUIElementAtPosition(point.x(), point.y(), application).isNull())
        qDebug() << "Could not get UI element under screen position in Keyboard Viewer";
    const QList<AccessibilityElement> buttons = keyButtons(application);
    if (buttons.isEmpty()) {
        qWarning() << "Couldn't get list of buttons in Keyboard Viewer";
        return 0;
    }
    for (const AccessibilityElement& button : buttons) {
        if (uiElementFrameRect(button).contains(point))
            return resultOfDescription(uiElementDescription(button));
    }
    return 0;
}

void TappableKeyboardViewerManager::toggleLatchedModifier(KeyboardViewerTapResult result)
{
    const quint64 mask = modifierMask(result);
    if (mask == 0)
        return;
    const quint64 state = hidModifierState();
    if (state & mask) {
        theLatchedModifiers &= ~mask;
        postFlags(state & ~mask);
    } else if ((state | mask) != state) {
        theLatchedModifiers |= mask;
        postFlags(state | mask);
    }
}
