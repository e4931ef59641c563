#include "vorn-gestures/app/keystrokefilter.h"

#include "vorn-gestures/app/settingswindowactions.h"
#include "vorn-gestures/app/widgethelpers.h"
#include "vorn-gestures/services/gesturepreferences.h"
#include "vorn-gestures/services/keystroketap.h"
#include "vorn-gestures/services/keystroketext.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace vorngestures {

KeystrokeFilter::KeystrokeFilter(QWidget* lineEdit, const QString& gesture, SettingsWindowActions* settingsWindow)
    : QWidget(lineEdit)
    , gestureType(gesture)
    , window(settingsWindow)
{
    hide();
}

KeystrokeFilter::~KeystrokeFilter()
{
    if (capturing)
        finishInterceptingKeystrokes();
}

bool KeystrokeFilter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        const bool in = event->type() == QEvent::FocusIn;
        auto* button = qobject_cast<QPushButton*>(findSiblingByObjectName(parent(), QStringLiteral("keystrokeSetButton")));
        if (button)
            button->setChecked(in);
        else
            qDebug("Warning: couldn't find corresponding 'Set Keystroke' button for line edit");
        capturing = in;
        if (in)
            beginInterceptingKeystrokes(this, "receiveKeystrokesFromSystem");
        else
            finishInterceptingKeystrokes();
        return true;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Meta:
        case Qt::Key_Alt:
            return true;
        default:
            break;
        }
        recordKeystroke(keystrokeTextFromKeyEvent(key), quint32(macKeyCodeFromKeyEvent(key)),
                        quint32(cgEventFlagsFromKeyEvent(key)));
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void KeystrokeFilter::receiveKeystrokesFromSystem(unsigned long keycode, unsigned long modifiers)
{
    recordKeystroke(keystrokeTextFromKeyCode(keycode, modifiers), quint32(keycode), quint32(modifiers));
}

void KeystrokeFilter::recordKeystroke(const QString& text, quint32 code, quint32 flags)
{
    if (auto* edit = qobject_cast<QLineEdit*>(parent()))
        edit->setText(text);
    window->setFocus(Qt::OtherFocusReason);
    // Stored one higher, so an unrecorded keystroke (-1) never posts a key.
    setActionOptionPreference(gestureType, QStringLiteral("keystroke code"), HXPrefTypeInt, int(code + 1));
    setActionOptionPreference(gestureType, QStringLiteral("keystroke modifiers"), HXPrefTypeInt, int(flags + 1));
    setActionOptionPreference(gestureType, QStringLiteral("keystroke text"), HXPrefTypeString, text);
    emit window->settingsChanged();
}

} // namespace vorngestures
