#pragma once

// The options of the action that one gesture step performs, as the engine reads them (through
// the web-browser overrides in web-browser mode): an option's name and type give its value. The
// dispatch hands one to each performer call.

#include "vorn-gestures/shell/hxpreftype.h"

#include <QString>
#include <QVariant>

#include <functional>

using ActionOptions = std::function<QVariant(const QString& option, HXPrefType type)>;
