#include "vorn-gestures/shell/shellpreferences.h"

QVariant ShellPreferences::defaultActionOptionValue(const QString&, const QString&)
{
    return QVariant();
}
