#include "evk/client/synchronousdlg.h"

#include "evk/client/evkmainobject.h"
#include "evk/client/evkrequest.h"
#include "evk/client/synchronousrequest.h"
#include "evk/evkcommon/evkassert.h"
#include "evk/evkcommon/evkidentity.h"

#include <QCoreApplication>
#include <QMainWindow>

namespace {
const char* const kSource = "../client/synchronousdlg";
}

SynchronousDlg::SynchronousDlg(const QString& target, QObject* owner)
    : QDialog(_EVKGetMainWindow(owner), Qt::SplashScreen)
    , SynchronousObj(target)
{
    {
        QMutexLocker lock(&theMutex);
        theError = EVKError(QStringLiteral("working"), QString::fromLatin1(kSource), 14);
    }
    setAttribute(Qt::WA_ShowWithoutActivating);
    setupUi(this);
    if (QWidget* window = parentWidget()) {
        const QRect frame = window->geometry();
        move(frame.right() - geometry().width(), frame.bottom() - geometry().height());
    }
    connect(theBtnCancel, &QToolButton::clicked, this, &SynchronousDlg::OnCancel);
}

SynchronousDlg::~SynchronousDlg()
{
    destroy(true, true);
}

int SynchronousDlg::exec()
{
    EVK_ASSERT_AT(false, "exec", ".moc/../../client/synchronousdlg", 43);
    return QDialog::Rejected;
}

void SynchronousDlg::Epilog(const EVKError& error, const EVKParsedArgs& reply)
{
    SynchronousObj::Epilog(error, reply);
    bool failed = false;
    {
        QMutexLocker lock(&theMutex);
        failed = !!theError;
    }
    if (failed)
        reject();
    else
        accept();
}

void SynchronousDlg::OnCommand()
{
    SynchronousRequest::Factory(this, theArgs, theMsgType, this, theTarget);
}

void SynchronousDlg::OnCancel()
{
    EVKRequest::Abort(this);
    {
        QMutexLocker lock(&theMutex);
        theError = EVKError(QCoreApplication::translate("SynchronousDlg", "Cancelled by user"), QString::fromLatin1(kSource), 76);
    }
    theCondition.wakeAll();
    reject();
}

void SynchronousDlg::languageChange()
{
    retranslateUi(this);
}
