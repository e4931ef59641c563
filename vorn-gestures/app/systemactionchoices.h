#pragma once

#include "platform/systemactions.h"

#include <QString>

class QComboBox;

namespace vorngestures {

// The gesture action of that stored name when the running desktop does it (SystemActions);
// false for the actions that are no system action.
bool systemActionFor(const QString& action, SystemActions::Action* found);

// The box's system actions that the running desktop has no counterpart of are offered disabled,
// the reason in their tip; the others enabled. The items carry the stored names as their data.
void markSystemActionChoices(QComboBox* box);

}
