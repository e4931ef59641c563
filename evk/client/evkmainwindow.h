#pragma once

// STAND-IN: the framework main window and the main-object helpers that the start and the
// identity accessors call. The framework's client GUI replaces this file.

#include <QMainWindow>
#include <QThread>

class EVKMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit EVKMainWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // The primary thread, recorded by EVKInit.
    static Qt::HANDLE theMainThread;
};

// Records that the main object was initialised.
void EVKMainObjectInit(QObject* mainObject);
void EVKNoLogin();
// The main window that owns the object (itself, or its nearest QMainWindow ancestor); null or no
// such ancestor gives the primary main object.
QObject* EVKGetMainObject(QObject* object);
bool EVKIsPrimaryThread();
