#include "console/cbdialog.h"

#include "console/mytrayevent.h"

#include "vornapi.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSet>

namespace {
// The dialogs that may receive records. A callback posts only while it holds the lock and finds
// the dialog here; a dialog leaves before it is destroyed, and Qt drops the events still queued
// for it when it goes.
QMutex theLiveMutex;
QSet<unsigned long> theLive;

// Brings a native window to the front where the window system needs more than raise(); the
// window systems the agent runs on need nothing.
void ForceSetForeground(WId)
{
}
}

CBDialog::CBDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    {
        QMutexLocker lock(&theLiveMutex);
        theLive.insert(context());
    }
    HXApiRegisterEvent(0, context(), _EventTypeConfiguration, &CBDialog::_VORNCallback);
    connect(this, &CBDialog::sigSetFocus, this, &CBDialog::OnSetFocus);
}

CBDialog::~CBDialog()
{
    {
        QMutexLocker lock(&theLiveMutex);
        theLive.remove(context());
    }
    // By context: unregistering the function would end the records of every other dialog.
    HXApiUnregisterEventContext(context());
}

unsigned long CBDialog::context() const
{
    return reinterpret_cast<unsigned long>(this);
}

void CBDialog::_VORNCallback(unsigned long context, _PointerEvent* record)
{
    QMutexLocker lock(&theLiveMutex);
    if (!theLive.contains(context))
        return;
    QCoreApplication::postEvent(reinterpret_cast<CBDialog*>(context), new MyTrayEvent(context, *record));
}

bool CBDialog::event(QEvent* event)
{
    if (event->type() == MyTrayEvent::eventType()) {
        MyTrayEvent* tray = static_cast<MyTrayEvent*>(event);
        VORNCallback(tray->context(), tray->record());
        return true;
    }
    return QDialog::event(event);
}

void CBDialog::VORNCallback(unsigned long, _PointerEvent& record)
{
    if (record.type == _EventTypeConfiguration && record._pe._configEvent.subKind == _ConfigSignalProgram)
        emit sigSetFocus();
}

void CBDialog::DoSetFocus()
{
    emit sigSetFocus();
}

void CBDialog::OnSetFocus()
{
    activateWindow();
    raise();
    ForceSetForeground(winId());
}
