#pragma once

#include <QString>
#include <QWidget>

namespace vorngestures {

class SettingsWindowActions;

// Records a keystroke option from the line edit it watches: while the edit has focus its "Set
// Keystroke" button shows checked and system keys are intercepted; the first key that is not a
// bare modifier, from the edit or from the system tap, is stored for the gesture and the focus
// goes back to the window. A key without a storable code is refused with a word why: the field
// keeps its keys and goes on capturing.
class KeystrokeFilter : public QWidget
{
    Q_OBJECT
public:
    KeystrokeFilter(QWidget* lineEdit, const QString& gesture, SettingsWindowActions* window);
    // A filter deleted while capturing (its panel went away) gives the system keys back.
    ~KeystrokeFilter() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // What the field tells the user when a key cannot be stored: keys without a key code (-1, the
    // key table has none for them) and codes too large for the preference.
    static QString refusalText();

private slots:
    void receiveKeystrokesFromSystem(unsigned long keycode, unsigned long modifiers);

private:
    void recordKeystroke(const QString& text, qint64 code, quint32 flags);

    QString gestureType;
    SettingsWindowActions* window;
    bool capturing = false;
};

} // namespace vorngestures
