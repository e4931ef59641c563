#pragma once

#include <QString>
#include <QWidget>

namespace vorngestures {

class SettingsWindowActions;

// Records a keystroke option from the line edit it watches: while the edit has focus its "Set
// Keystroke" button shows checked and system keys are intercepted; the first key that is not a
// bare modifier, from the edit or from the system tap, is stored for the gesture and the focus
// goes back to the window.
class KeystrokeFilter : public QWidget
{
    Q_OBJECT
public:
    KeystrokeFilter(QWidget* lineEdit, const QString& gesture, SettingsWindowActions* window);
    // A filter deleted while capturing (its panel went away) gives the system keys back.
    ~KeystrokeFilter() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void receiveKeystrokesFromSystem(unsigned long keycode, unsigned long modifiers);

private:
    void recordKeystroke(const QString& text, quint32 code, quint32 flags);

    QString gestureType;
    SettingsWindowActions* window;
    bool capturing = false;
};

} // namespace vorngestures
