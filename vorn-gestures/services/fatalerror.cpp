#include "vorn-gestures/services/fatalerror.h"

#include <QCoreApplication>
#include <QThread>
#include <QtDebug>

#include <atomic>

namespace {
std::atomic<FatalErrorHandler> theHandler{nullptr};

void showAndQuit(const QString& text)
{
    if (FatalErrorHandler handler = theHandler.load()) {
        handler(text);
        return;
    }
    qCritical().noquote() << text;
    QCoreApplication::exit(1);
}
}

void displayFatalErrorAndQuit(const QString& text)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        showAndQuit(text);
        return;
    }
    QMetaObject::invokeMethod(app, [text] { showAndQuit(text); }, Qt::QueuedConnection);
}

void setFatalErrorHandler(FatalErrorHandler handler)
{
    theHandler.store(handler);
}
