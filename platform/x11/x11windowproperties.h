#pragma once

#include "platform/windowproperties.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <memory>

class XConnection;

// Window behaviour on an X desktop: ignoring the mouse is Qt::WindowTransparentForInput, no
// activation Qt::WindowDoesNotAcceptFocus, a level above normal Qt::WindowStaysOnTopHint (the
// window manager's _NET_WM_STATE_ABOVE), joining all desktops _NET_WM_DESKTOP 0xFFFFFFFF, set
// before each map and sent to the window manager while mapped. Without a compositing manager (no
// owner of _NET_WM_CM_S0) a translucent window would show black: shapeToContent then gives it a
// bounding shape of the region (X Shape), and no input area where it lets the mouse through.
// Shapes are written again at the window's first exposure after each show, once the window
// manager has framed it: a frame copies the shapes it is told of after that, not those before.
// What X has no counterpart for goes to the debug log as the base writes it. Main thread only.
// Without an X server (offscreen) only the Qt flags apply.
class X11WindowProperties : public QObject, public WindowProperties
{
public:
    explicit X11WindowProperties(const QByteArray& display = QByteArray());
    ~X11WindowProperties() override;

    bool setCollectionBehaviour(QWidget* window, int behaviour) override;
    bool setLevel(QWidget* window, int level) override;
    bool setStyleMask(QWidget* window, int mask) override;
    bool setPreventsActivation(QWidget* window) override;
    bool setIgnoresMouseEvents(QWidget* window) override;
    bool shapeToContent(QWidget* window, const QRegion& region) override;

    // Whether a compositing manager runs on the window's screen now.
    bool compositing();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Kept
    {
        bool allDesktops = false;
        bool passesInput = false;
        bool exposed = false;
        bool shaped = false;
        QRegion shape;
    };

    static void addFlags(QWidget* window, Qt::WindowFlags flags);
    Kept& keep(QWidget* window);
    void apply(QWidget* window, const Kept& kept, bool mapped);
    void writeAllDesktops(QWidget* window, bool mapped);
    void writeShape(QWidget* window, const QRegion& region);
    void writeNoInput(QWidget* window);
    XConnection* connection();

    const QByteArray theDisplayName;
    std::unique_ptr<XConnection> theConnection;
    bool theConnectionFailed = false;
    QHash<QWidget*, Kept> theKept;
};
