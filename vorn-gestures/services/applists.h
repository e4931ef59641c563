#pragma once

// The gesture preferences that hold application lists ("painting apps", "web browsers") and the
// on-screen keyboard's type. A list is stored as bundle id + "/" + name entries joined by "//", in
// bundle id order; "_" stands for an explicitly empty list and an empty text for the default.
// Nothing is escaped: an entry with a "/" of its own does not survive.

#include "vorn-gestures/shell/shellpreferences.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

// Bundle identifier (here the desktop-file id) to application name; malformed entries are
// dropped. "web browsers" left at its built-in default is the installed web browsers.
QMap<QString, QString> getAppListPreference(const char* listName);
// The desktop entries of category WebBrowser that menus show, by desktop-file id.
QMap<QString, QString> installedWebBrowsers();
// (name, bundle identifier) pairs by name: the locale's collation, case-insensitive, digits by value.
QList<QPair<QString, QString>> sortedAppList(const char* listName);
void setAppListPreference(const char* listName, const QMap<QString, QString>& applications);
// Either list has an entry.
bool hasAppListEntries();

// "keyboard viewer", "keyup" or "accessibility"; otherwise the older "use key up" flag, and then
// the Keyboard Viewer.
OnScreenKeyboardType onScreenKeyboardType();
// Any type but the three is refused with a warning.
void setOnScreenKeyboardType(int type);
