#pragma once

#include <QDialog>

class QDialogButtonBox;

namespace vorntuio {

// The TUIO app's settings window, opened by the main widget while the driver is connected. For
// now only its frame: the window title and the OK and Cancel buttons; OK closes it accepted,
// which makes the main widget restart the servers and reread mouse emulation.
class SettingsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SettingsDialog(QWidget* parent = nullptr);

private:
    QDialogButtonBox* theButtonBox;
};

} // namespace vorntuio
