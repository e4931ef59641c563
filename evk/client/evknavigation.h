#pragma once

// What a program shows in the framework main window, registered before the window exists:
// primary options become the tabs of the left-hand tool box, secondary options buttons on them,
// and each button names a page key, bound to the loader that builds the page. The free functions
// reach the navigation of a widget's framework main window; with none they do nothing.

#include <QString>

#include <functional>
#include <map>
#include <utility>
#include <vector>

class QWidget;

struct LHSOption
{
    QString caption;
    QString icon; // an image path, normally in the program's resources
    QString key;  // the page key
};

// Builds the page: the main window and the page's argument vector.
using EVKRHSLoader = std::function<void(QWidget* mainWindow, const std::vector<QString>& args)>;

extern std::vector<LHSOption> thePrimaryOptions;
// (primary option number, option)
extern std::vector<std::pair<int, LHSOption>> theSecondaryOptions;
extern std::map<QString, EVKRHSLoader> theNewRHSLoaders;
// The page loaded when the content is first shown; "UserList" unless the program sets another.
extern QString firstRHS;

// Returns the option's number (0 for the first).
int EVKAddPrimaryOption(const QString& caption, const QString& icon, const QString& key);
void EVKAddSecondaryOption(int primary, const QString& caption, const QString& icon, const QString& key);
// Replaces an earlier binding of the key.
void EVKAddRHSLoader(const QString& key, const EVKRHSLoader& loader);
void EVKSetFirstRHS(const QString& key);

void EVKLoadRHS(QWidget* widget, const QString& key);
void EVKSetRHSDirty(QWidget* widget, bool dirty);
QWidget* EVKGetRHSPane(QWidget* widget);
QWidget* EVKGetRHSWidget(QWidget* widget);
void EVKShowWidgetInRightPane(QWidget* widget, const std::vector<QString>& args);
void EVKSetNextSelectionId(QWidget* widget, const QString& id);
// Hides the window's right-hand frame.
void EVKHideActivePage(QWidget* widget);
