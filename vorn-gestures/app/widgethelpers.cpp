/*
 * Adjusts controls in the app's windows and wraps a few platform calls. The two workspace
 * observers are held by id in file-level variables, where zero means not registered; registering
 * fills them and unregistering resets them. A session change goes straight to QMainWidget, while
 * an application activation goes through two timers to a cursor check on the main thread. Titles
 * are parsed from a resource on the first lookup and kept for later ones.
 */
#include "vorn-gestures/app/widgethelpers.h"

#include "vorn-gestures/app/qmainwidget.h"
#include "vorn-gestures/services/mainthreadtasks.h"
#include "vorn-gestures/services/systemhelpers.h"
#include "vorn-gestures/shell/shellcursor.h"

#include "appkit/workspace/workspacehelpers.h"
#include "platform/loginitems.h"
#include "platform/systemlog.h"
#include "platform/workspace.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTimer>
#include <QWidget>
#include <QtDebug>

namespace vorngestures {

namespace {
template <class Control>
void filterAll(QObject* root)
{
    // The search is recursive, so controls nested in pages are covered, but ones created later are
    // not. Run it once per root, since each run adds a new filter to every control it finds.
    for (Control* control : root->findChildren<Control*>())
        control->installEventFilter(new ScrollFilter(control));
}
} // namespace

void installScrollFilters(QObject* root)
{
    filterAll<QComboBox>(root);
    filterAll<QSpinBox>(root);
    filterAll<QSlider>(root);
}

void setComboBoxItemEnabled(QComboBox* box, int index, bool enabled)
{
    auto* model = qobject_cast<QStandardItemModel*>(box->model());
    if (!model)
        return;
    // A row out of range, negative ones included, gives an invalid index, for which itemFromIndex
    // returns null.
    const QModelIndex at = model->index(index, box->modelColumn(), box->rootModelIndex());
    if (QStandardItem* item = model->itemFromIndex(at))
        item->setEnabled(enabled);
}

void fillTuioDisplayComboBox(QComboBox* box, int stored)
{
    const bool usable = stored >= 0 && stored < kMaxTuioDisplays;
    // With two screens and 4 stored there are five entries, so that index 4 exists to be selected.
    // With 40 stored only the two screens are listed and -1 leaves nothing selected.
    const int entries = qMax(QGuiApplication::screens().size(), usable ? stored + 1 : 0);
    box->clear();
    for (int k = 1; k <= entries; ++k)
        box->addItem(QCoreApplication::translate("SettingsWindow", "Display %1").arg(k));
    box->setCurrentIndex(usable ? stored : -1);
}

QObject* findSiblingByObjectName(QObject* obj, const QString& name)
{
    // obj must have a parent here; only findInParentByObjectName accepts one without.
    for (QObject* sibling : obj->parent()->children()) {
        if (sibling->objectName() == name)
            return sibling;
    }
    return nullptr;
}

QObject* findInParentByObjectName(QObject* obj, const QString& name)
{
    if (!obj->parent())
        return nullptr;
    return obj->parent()->findChild<QObject*>(name);
}

namespace {
int theSessionObserver = 0;
int theActivationObserver = 0;

void checkCursorVisibility()
{
    runInMainThread([] { ShellCursor::instance().rehideCursorIfVisible(); });
}

// The application that came to the front may show the cursor while touches keep it hidden: look
// soon and once more a little later, when it has settled.
void applicationActivated(const RunningApplication&)
{
    // With the application object as context, a check still pending when that object is destroyed
    // is dropped.
    QTimer::singleShot(5, QCoreApplication::instance(), checkCursorVisibility);
    QTimer::singleShot(50, QCoreApplication::instance(), checkCursorVisibility);
}

void userSessionChanged(bool active)
{
    qDebug() << (active ? "User session became active" : "User session resigned active");
    QMainWidget::instance()->setUserSessionIsActive(active);
}
} // namespace

void registerWorkspaceNotifications()
{
    // A nonzero id means the observer is already there, so repeated calls add no second one.
    if (!theSessionObserver)
        theSessionObserver = Workspace::addSessionObserver(userSessionChanged);
    if (!theActivationObserver)
        theActivationObserver = Workspace::addActivationObserver(applicationActivated);
}

void unregisterWorkspaceNotifications()
{
    if (theSessionObserver)
        Workspace::removeSessionObserver(theSessionObserver);
    if (theActivationObserver)
        Workspace::removeActivationObserver(theActivationObserver);
    // Zeroing the ids lets a later registration start afresh and makes a second unregistration do
    // nothing.
    theSessionObserver = 0;
    theActivationObserver = 0;
}

void removeOwnSessionLoginItem()
{
    if (isLoginItem())
        setLoginItemEnabled(false);
}

void bringWindowToFront(QWidget* window)
{
    vorntuio::bringWidgetWindowToFront(window);
    activateThisApplication();
}

namespace {
// The table in the strings-file form: "key" = "value"; one entry a line.
QHash<QString, QString> readTitles()
{
    QHash<QString, QString> titles;
    QFile file(QStringLiteral(":/titles.strings"));
    // Without the resource the table stays empty and each key serves as its own title.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return titles;
    // The key must open the line, after optional blanks, and the semicolon is required; other
    // lines are skipped. Neither part can contain a double quote. When a key occurs twice, the
    // later line wins.
    static const QRegularExpression entry(QStringLiteral("^\\s*\"([^\"]*)\"\\s*=\\s*\"([^\"]*)\"\\s*;"));
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = entry.match(line);
        if (match.hasMatch())
            titles.insert(match.captured(1), match.captured(2));
    }
    return titles;
}
} // namespace

QString localizedTitleForKey(const QString& key)
{
    static const QHash<QString, QString> titles = readTitles();
    return titles.value(key, key);
}

void logToSystemConsole(const char* text)
{
    SystemLog::instance().write(SystemLog::Warning, QStringLiteral("VORN Gestures"), QString::fromLocal8Bit(text));
}

} // namespace vorngestures
