#pragma once

// Small helpers of the gestures app's windows: wheel protection for value controls, single combo
// entries switched on and off, form objects found by name; and the few platform steps the
// controller takes through one place.

#include "appkit/kit/inputblockers.h"

#include <QObject>
#include <QString>

class QComboBox;
class QWidget;

namespace vorngestures {

// Keeps wheel turns away from the control it is installed on (its parent) and lets them go on to
// the widgets around it, so a scroll area scrolls instead of the value changing.
using ScrollFilter = vornkit::ScrollWheelDisabler;

// Every combo box, spin box and slider below root gets a filter of its own.
void installScrollFilters(QObject* root);
// Greys out (or restores) one entry of a box on a standard item model; anything else, or an index
// past the end, is left alone.
void setComboBoxItemEnabled(QComboBox* box, int index, bool enabled);
// "tuio display" numbers the display list holds entries for.
constexpr int kMaxTuioDisplays = 32;
// Fills the TUIO display list: one "Display N" entry per screen and up to the stored display,
// which is selected; a stored number outside 0..kMaxTuioDisplays-1 adds nothing and selects nothing.
void fillTuioDisplayComboBox(QComboBox* box, int stored);
// The first direct child of obj's parent with that object name (obj itself may be it).
QObject* findSiblingByObjectName(QObject* obj, const QString& name);
// The first object of that name anywhere below obj's parent; null without a parent.
QObject* findInParentByObjectName(QObject* obj, const QString& name);

// The session notices (another user's session taking over, and back) reach the controller.
void registerWorkspaceNotifications();
void unregisterWorkspaceNotifications();
// Takes the running program out of the user's login items when it is listed there.
void removeOwnSessionLoginItem();
// Raises and activates the window and the app.
void bringWindowToFront(QWidget* window);
// The app's title for a key from its "titles" table; the key itself when the table lacks it.
QString localizedTitleForKey(const QString& key);
// One line to the system log under the app's name.
void logToSystemConsole(const char* text);

} // namespace vorngestures
