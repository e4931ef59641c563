#pragma once

// The abstract base of the framework's page frames: a styled panel with a context menu that the
// program fills (EVKMakeContextMenu), an optional search tab that the program creates
// (EVKCreateSearchTab), the entry point for database-object notifications and a selection slot.
// Per session the framework remembers which frame offers the search tab, which one shows it,
// and the checkable action that switches the search bar, stored as "pov/showsearchbar" in the
// program's per-user settings. Primary thread only.

#include <QFrame>
#include <QPointer>

class EVKParsedArgs;
class QAction;
class Ui_Frame;

class Frame : public QFrame
{
    Q_OBJECT
public:
    explicit Frame(QWidget* parent = nullptr);
    ~Frame() override;

    // The reply of a database-object update or notification that carried notification types.
    virtual void HandleNotification(const EVKParsedArgs& reply) = 0;
    // Whether this frame offers a search tab.
    virtual bool HasSearchTab() = 0;

    // The nearest ancestor that is a QFrame but neither a Frame nor a QSplitter; there must be one.
    QObject* GetContainerFrame();

    // The session's frame that offers the search tab shows it / the one that shows it closes it.
    static void ShowSearchTab(QWidget* widget);
    static void CloseSearchTab(QWidget* widget);
    // The session's search-bar switch, checked as "pov/showsearchbar" says (default on).
    static void SetSearchAction(QWidget* widget, QAction* action);

    // Per session: the frame that offers the search tab, the one that shows it, the switch.
    static QPointer<Frame> theFrameForSearchTab_[2];
    static QPointer<Frame> theFrameWithSearchTab_[2];
    static QPointer<QAction> theSearchAction_[2];
    // The one search tab of the process, or null.
    static QPointer<QWidget> theSearchTab;

public slots:
    virtual void OnShowSearchTab();
    virtual void OnSelectionChanged() = 0;
    void ShowContextMenu(const QPoint& pos);
    virtual void OnCloseSearchTab();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int Session() const;

    bool theCreatingSearchTab;
    Ui_Frame* theForm;
};
