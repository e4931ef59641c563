#pragma once

// Input of "the user" for tests on a private X server: another client than the code under test,
// posting through XTest as a real mouse and keyboard would reach the server. Include it after the
// Qt headers: Xlib defines macros that some of them refuse.

#include <QByteArray>
#include <QPoint>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <initializer_list>

class XUserInput
{
public:
    XUserInput() = default;
    ~XUserInput() { close(); }
    XUserInput(const XUserInput&) = delete;
    XUserInput& operator=(const XUserInput&) = delete;

    bool open(const QByteArray& display)
    {
        theDisplay = XOpenDisplay(display.constData());
        return theDisplay != nullptr;
    }
    // Before the server goes: Xlib ends the process when a connection breaks.
    void close()
    {
        if (theDisplay)
            XCloseDisplay(theDisplay);
        theDisplay = nullptr;
    }

    void move(const QPoint& to)
    {
        XTestFakeMotionEvent(theDisplay, DefaultScreen(theDisplay), to.x(), to.y(), CurrentTime);
        XSync(theDisplay, False);
    }
    void button(unsigned button, bool press)
    {
        XTestFakeButtonEvent(theDisplay, button, press ? True : False, CurrentTime);
        XSync(theDisplay, False);
    }
    void click(unsigned button)
    {
        this->button(button, true);
        this->button(button, false);
    }
    void key(KeySym keysym, bool press)
    {
        XTestFakeKeyEvent(theDisplay, XKeysymToKeycode(theDisplay, keysym), press ? True : False, CurrentTime);
        XSync(theDisplay, False);
    }
    // The modifiers held around a tap of the key.
    void type(std::initializer_list<KeySym> modifiers, KeySym keysym)
    {
        for (KeySym modifier : modifiers)
            key(modifier, true);
        key(keysym, true);
        key(keysym, false);
        for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it)
            key(*it, false);
    }

    Display* display() const { return theDisplay; }

private:
    Display* theDisplay = nullptr;
};
