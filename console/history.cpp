/*
 * Fills the form once, in the constructor, with the HTML from HXApiGetHistory; nothing here
 * changes the text after that.
 */
#include "console/history.h"

#include "ui_history.h"

#include "vornapiinternal.h"

#include <QIcon>

History::History(QWidget* parent)
    : CBDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , theForm(new Ui::History)
{
    theForm->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/images/daemon.png")));
    theForm->textEdit->setHtml(HXApiGetHistory());
}

History::~History() = default;
