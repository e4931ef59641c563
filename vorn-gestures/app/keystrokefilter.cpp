#include "vorn-gestures/app/keystrokefilter.h"

#include "vorn-gestures/app/settingswindowactions.h"
#include "vorn-gestures/app/widgethelpers.h"
#include "vorn-gestures/services/gesturepreferences.h"
#include "vorn-gestures/services/keystroketap.h"
#include "vorn-gestures/services/keystroketext.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolTip>

#include <climits>

namespace vorngestures {

namespace {
// A key code is stored one higher in an int: -1 (a key the key table has no code for) would be
// stored as 0, which never fires, and INT_MAX would not fit.
bool isStorableKeyCode(qint64 code)
{
    return code >= 0 && code < INT_MAX;
}
} // namespace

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

QString KeystrokeFilter::refusalText()
{
    return tr("This key cannot be stored as a keystroke. Press another key, or click elsewhere to keep the "
              "current one.");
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
        recordKeystroke(keystrokeTextFromKeyEvent(key), macKeyCodeFromKeyEvent(key),
                        quint32(cgEventFlagsFromKeyEvent(key)));
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void KeystrokeFilter::receiveKeystrokesFromSystem(unsigned long keycode, unsigned long modifiers)
{
    // The tap's codes are checked like the field's own (a tap's -1 arrives as the largest value).
    recordKeystroke(keystrokeTextFromKeyCode(keycode, modifiers), qint64(keycode), quint32(modifiers));
}

void KeystrokeFilter::recordKeystroke(const QString& text, qint64 code, quint32 flags)
{
    auto* edit = qobject_cast<QLineEdit*>(parent());
    // Refused here, where every captured key becomes a stored code: the field keeps its keys and
    // stays ready for another.
    if (!isStorableKeyCode(code)) {
        if (edit)
            QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), refusalText(), edit);
        return;
    }
    if (edit)
        edit->setText(keystrokeDisplayText(text));
    window->setFocus(Qt::OtherFocusReason);
    // Stored one higher, so an unrecorded keystroke (-1) never posts a key.
    setActionOptionPreference(gestureType, QStringLiteral("keystroke code"), HXPrefTypeInt, int(code) + 1);
    setActionOptionPreference(gestureType, QStringLiteral("keystroke modifiers"), HXPrefTypeInt, int(flags + 1));
    setActionOptionPreference(gestureType, QStringLiteral("keystroke text"), HXPrefTypeString, text);
    emit window->settingsChanged();
}

} // namespace vorngestures
