#include "evk/client/msgbox.h"

#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evkstart.h"

#include <QTimer>

bool msgboxtestmode = false;
QString msgboxtesttext;

namespace {
const int kTestModeAcceptMs = 500;
const char* const kInfoImage = ":/images/Info_Bubble_32_n_p.png";
const char* const kHelpImage = ":/images/Help_Bubble_32_n_p.png";
const Qt::WindowFlags kFlags = Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}

MsgBox::MsgBox(QWidget* parent, Qt::WindowFlags)
    : QDialog(parent, kFlags)
    , theCode(0)
{
    setupUi(this);
    setWindowTitle(EVKGetOriginalProgramCaption());
    connect(buttonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(buttonInfo, &QPushButton::clicked, this, &MsgBox::OnInfo);
    buttonInfo->hide();
    init();
    if (msgboxtestmode)
        QTimer::singleShot(kTestModeAcceptMs, this, &MsgBox::OnOK);
}

MsgBox::~MsgBox() = default;

void MsgBox::init()
{
}

void MsgBox::OnOK()
{
    accept();
}

void MsgBox::OnInfo()
{
    const QString details = QStringLiteral("Technical information about this message for tech support use only\n\n")
                            + theTechnicalText + QLatin1Char('#') + QString::number(theCode) + QLatin1Char('~')
                            + QStringLiteral(__DATE__);
    info(this, details, QString(), 0);
}

void MsgBox::languageChange()
{
    retranslateUi(this);
}

void MsgBox::SetUp(const QString& message, Qt::TextFormat format, const QPixmap& icon, Default button, bool withCancel)
{
    text->setTextFormat(format);
    text->setText(message);
    buttonInfo->setIcon(QIcon(icon));
    buttonCancel->setVisible(withCancel);
    QPushButton* chosen = button == Default::Ok ? buttonOk : buttonCancel;
    QPushButton* other = button == Default::Ok ? buttonCancel : buttonOk;
    other->setDefault(false);
    chosen->setDefault(true);
    // The button with the focus answers Return, so the default one takes it.
    chosen->setFocus();
}

bool MsgBox::Run()
{
    adjustSize();
    return exec() == QDialog::Accepted;
}

void MsgBox::info(QWidget* parent, const QString& message, const QString& technical, unsigned long code)
{
    MsgBox box(parent);
    box.theTechnicalText = technical;
    box.theCode = qint32(code);
    box.SetUp(message, Qt::PlainText, QPixmap(QString::fromLatin1(kInfoImage)), Default::Ok, false);
    box.buttonInfo->setVisible(box.theCode != 0);
    box.Run();
}

void MsgBox::warning(QWidget* parent, const QString& message, const QString& technical, unsigned long code)
{
    if (!evkHasGui)
        return;
    msgboxtesttext = message;
    MsgBox box(parent);
    box.theTechnicalText = technical;
    box.theCode = qint32(code);
    box.SetUp(message, Qt::AutoText, QPixmap(QString::fromLatin1(kInfoImage)), Default::Ok, false);
    box.text->setOpenExternalLinks(true);
    box.buttonInfo->setVisible(box.theCode != 0);
    box.Run();
}

bool MsgBox::okCANCEL(QWidget* parent, const QString& message)
{
    MsgBox box(parent);
    box.SetUp(message, Qt::PlainText, QPixmap(QString::fromLatin1(kInfoImage)), Default::Cancel, true);
    return box.Run();
}

bool MsgBox::yesNO(QWidget* parent, const QString& message, const QPixmap& picture)
{
    MsgBox box(parent);
    box.SetUp(message, Qt::PlainText, picture.isNull() ? QPixmap(QString::fromLatin1(kHelpImage)) : picture, Default::Cancel,
              true);
    box.buttonOk->setText(tr("Yes"));
    box.buttonCancel->setText(tr("No"));
    return box.Run();
}

bool MsgBox::YESno(QWidget* parent, const QString& message)
{
    MsgBox box(parent);
    box.SetUp(message, Qt::PlainText, QPixmap(QString::fromLatin1(kHelpImage)), Default::Ok, true);
    box.buttonOk->setText(tr("Yes"));
    box.buttonCancel->setText(tr("No"));
    return box.Run();
}
