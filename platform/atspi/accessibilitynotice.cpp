#include "platform/atspi/accessibilitynotice.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QMessageBox>

namespace {
Q_LOGGING_CATEGORY(lcNotice, "vorn.platform.accessibility", QtWarningMsg)
}

const char* const AccessibilityNotice::kText =
    "Accessibility is now on. Applications that were already running may need a restart before "
    "VORN can see their buttons and text fields.";

QMessageBox* AccessibilityNotice::make()
{
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Accessibility"),
                                QString::fromLatin1(kText), QMessageBox::Ok);
    box->setObjectName(QStringLiteral("accessibilityRestartNotice"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    return box;
}

void AccessibilityNotice::show()
{
    qCWarning(lcNotice) << kText;
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application)
        return;
    QMetaObject::invokeMethod(application, [] { make()->show(); }, Qt::QueuedConnection);
}
