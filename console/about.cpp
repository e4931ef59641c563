#include "console/about.h"

#include "ui_about.h"

#include "vornapi.h"

#include <QIcon>
#include <QDate>

namespace {
// "Version " + the library's version + " / " + the driver's release: the stored "Release", or
// where none is stored the driver's own version; without either the line ends at the first.
QString versionLine()
{
    char version[16] = {};
    HXApiGetApiVersion(version);
    char release[64] = {};
    HXApiGetSetting(0, "Release", release, sizeof release);
    QString driver = QString::fromLatin1(release);
    if (driver.isEmpty()) {
        char driverVersion[64] = {};
        if (HXApiGetDriverVersion(driverVersion))
            driver = QString::fromLatin1(driverVersion);
    }
    QString line = QStringLiteral("Version ") + QString::fromLatin1(version);
    if (!driver.isEmpty())
        line += QStringLiteral(" / ") + driver;
    return line;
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
