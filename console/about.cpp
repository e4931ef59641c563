#include "console/about.h"

#include "ui_about.h"

#include "vornapi.h"

#include <QIcon>
#include <QDate>

namespace {
// "Version " + the library's version + " / " + the driver's release (empty when unreadable).
QString versionLine()
{
    char version[16] = {};
    HXApiGetApiVersion(version);
    char release[64] = {};
    HXApiGetSetting(0, "Release", release, sizeof release);
    return QStringLiteral("Version ") + QString::fromLatin1(version) + QStringLiteral(" / ") + QString::fromLatin1(release);
}
}

About::About(QWidget* parent)
    : CBDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , theForm(new Ui::About)
{
    theForm->setupUi(this);
    theForm->label_2->setText(QStringLiteral("VORN Touch Screen Driver\n\n%1\n\nCopyright \u00a9 %2 VORN")
                                  .arg(versionLine())
                                  .arg(QDate::currentDate().year()));
    setWindowIcon(QIcon(QStringLiteral(":/images/daemon.png")));
    connect(theForm->theCheckForUpdates, &QPushButton::clicked, this, &About::OnCheck);
    theForm->theCheckForUpdates->hide();
}

About::~About() = default;

void About::OnCheck()
{
}
