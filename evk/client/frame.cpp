/*
 * Manages a QFrame that opens a context menu and can host the one search tab. Static pointers tie
 * the frames together: for each session, 0 or 1, they hold the frame to open the tab in, the frame
 * showing it and the checkable action. ShowSearchTab and CloseSearchTab find the session through
 * the widget's main window and pass the call to the recorded frame, whose OnShowSearchTab or
 * OnCloseSearchTab does the work, updates the pointers and stores the choice in the settings.
 */
#include "evk/client/frame.h"

#include "evk/client/evkmainobject.h"
#include "evk/client/ui_frame.h"

#include "evk/evkcommon/evkassert.h"
#include "evk/evkcommon/evkhooks.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evksettings.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QSplitter>

QPointer<Frame> Frame::theFrameForSearchTab_[2];
QPointer<Frame> Frame::theFrameWithSearchTab_[2];
QPointer<QAction> Frame::theSearchAction_[2];
QPointer<QWidget> Frame::theSearchTab;

namespace {
const char* const kShowSearchBar = "pov/showsearchbar";

int sessionOf(QWidget* widget)
{
    const QMainWindow* window = _EVKGetMainWindow(widget);
    return window && window->property("is_evk_secondary").toBool() ? 1 : 0;
}

void storeShowSearchBar(bool show)
{
    EVKSettings settings;
    settings.setValue(QString::fromLatin1(kShowSearchBar), show);
}
}

Frame::Frame(QWidget* parent)
    : QFrame(parent)
    , theCreatingSearchTab(false)
    , theForm(new Ui_Frame)
{
    theForm->setupUi(this);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &Frame::ShowContextMenu);
}

Frame::~Frame()
{
    delete theForm;
    // Both sessions: while the main window itself goes, this frame can no longer tell its session.
    for (int session = 0; session < 2; ++session) {
        if (theFrameWithSearchTab_[session] == this)
            theFrameWithSearchTab_[session] = nullptr;
        if (theFrameForSearchTab_[session] == this)
            theFrameForSearchTab_[session] = nullptr;
    }
}

int Frame::Session() const
{
    return sessionOf(const_cast<Frame*>(this));
}

QObject* Frame::GetContainerFrame()
{
    // QSplitter derives from QFrame and so has to be excluded explicitly; other QFrame subclasses,
    // QStackedWidget among them, do count as a container.
    QObject* o = parent();
    while (o && !(qobject_cast<QFrame*>(o) && !qobject_cast<Frame*>(o) && !qobject_cast<QSplitter*>(o)))
        o = o->parent();
    EVK_ASSERT_AT(o, "GetContainerFrame", "../client/frame", 98);
    return o;
}

void Frame::ShowContextMenu(const QPoint& pos)
{
    // popup returns at once, so the menu lives on the heap and deletes itself on closing.
    QMenu* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    EVKMakeContextMenu(this, GetContainerFrame()->objectName(), menu);
    menu->popup(mapToGlobal(pos));
}

void Frame::OnShowSearchTab()
{
    const int session = Session();
    QAction* action = theSearchAction_[session];
    const bool wanted = action && action->isChecked();
    if (!theSearchTab && !theCreatingSearchTab && wanted && HasSearchTab()) {
        if (Frame* showing = theFrameWithSearchTab_[session])
            showing->OnCloseSearchTab();
        // theSearchTab stays null until EVKCreateSearchTab returns, so this flag stops a nested
        // call on the same frame from creating a second tab.
        theCreatingSearchTab = true;
        theSearchTab = EVKCreateSearchTab(this);
        theCreatingSearchTab = false;
        theFrameWithSearchTab_[session] = this;
    }
    // Recorded even when the action is unchecked and no tab was made, so that a later
    // ShowSearchTab knows which frame to use.
    if (HasSearchTab())
        theFrameForSearchTab_[session] = this;
    // Without a switch there is no choice to remember.
    if (action)
        storeShowSearchBar(wanted);
}

void Frame::OnCloseSearchTab()
{
    const int session = Session();
    if (theSearchTab) {
        EVKCloseSearchTab(theSearchTab);
        // Reset by hand, as the QPointer would clear only when the widget is destroyed, and
        // OnShowSearchTab creates no tab while it is set.
        theSearchTab = nullptr;
    }
    if (theFrameWithSearchTab_[session] == this)
        theFrameWithSearchTab_[session] = nullptr;
    storeShowSearchBar(false);
    if (QAction* action = theSearchAction_[session])
        action->setChecked(false);
}

void Frame::ShowSearchTab(QWidget* widget)
{
    if (Frame* frame = theFrameForSearchTab_[sessionOf(widget)])
        frame->OnShowSearchTab();
}

void Frame::CloseSearchTab(QWidget* widget)
{
    if (Frame* frame = theFrameWithSearchTab_[sessionOf(widget)])
        frame->OnCloseSearchTab();
}

void Frame::SetSearchAction(QWidget* widget, QAction* action)
{
    const int session = sessionOf(widget);
    theSearchAction_[session] = action;
    EVKSettings settings;
    // With nothing stored the action starts checked; it is registered above first, so a slot run
    // by setChecked already finds it.
    if (action)
        action->setChecked(settings.value(QString::fromLatin1(kShowSearchBar), true).toBool());
}

void Frame::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    if (theSearchTab)
        EVKRepositionSearchTab(theSearchTab, this);
}
