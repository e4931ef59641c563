#include "evk/client/aboutdlg.h"

#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkhooks.h"
#include "evk/evkcommon/evkparsedargs.h"

#include <QDate>

namespace {
const Qt::WindowFlags kFlags = Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}

AboutDlg::AboutDlg(QWidget* parent, const std::vector<QString>& args)
    : QDialog(parent, kFlags)
    , DBObject(this, QString())
    , theArgs(args)
{
    setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(size());
    setSizeGripEnabled(false);

    const std::vector<QString> about = EVKGetAboutInfo();
    const auto value = [&about](const char* name) { return EVKArgs::NamedArg(about, QString::fromLatin1(name), false); };
    const QString product = value("product");
    const QString startYear = value("copyrightstartyear");
    const QString clientVersion = value("clientversion");
    const QString icon = value("icon");

    theProductLabel->setText(product);
    theCopyrightLabel->setText(
        theCopyrightLabel->text().arg(startYear, QString::asprintf("%4.4d", QDate::currentDate().year())));
    theClientVersionLabel->setText(tr("Client Version %1").arg(clientVersion));
    theIconLabel->setPixmap(QPixmap(icon));
    theServerVersionLabel->clear();
}

AboutDlg::~AboutDlg() = default;

bool AboutDlg::ArgsForFetchMore(std::vector<QString>& args)
{
    args = theArgs;
    return true;
}

void AboutDlg::FetchResult(const std::vector<QString>&, const EVKParsedArgs& reply)
{
    const QString version = reply.NamedScalar(QStringLiteral("serverversion"), false);
    theServerVersionLabel->setText(tr("Server Version %1").arg(version));
    show();
}

QString AboutDlg::GetObjectName()
{
    return objectName();
}

void AboutDlg::languageChange()
{
    retranslateUi(this);
}
