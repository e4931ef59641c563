/*
 * Builds the window from the given form and, if a resource is named, replaces the editor's content
 * with that resource's HTML.
 */
#include "appkit/kit/changehistorywindow.h"

#include <QFile>
#include <QTextEdit>

namespace vornkit {

ChangeHistoryWindow::ChangeHistoryWindow(std::unique_ptr<ChangeHistoryForm> form, const QString& htmlResource,
                                         QWidget* parent)
    : QMainWindow(parent)
    , theForm(std::move(form))
{
    // Must come first: the form's text editor exists only once its widgets are built.
    theForm->setupUi(this);
    setWindowFlag(Qt::WindowFullscreenButtonHint, false);
    if (htmlResource.isEmpty())
        return;
    QFile resource(htmlResource);
    QByteArray bytes;
    if (resource.open(QIODevice::ReadOnly | QIODevice::Text))
        bytes = resource.readAll();
    const int end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    theForm->textEdit()->setHtml(QString::fromUtf8(bytes));
}

ChangeHistoryWindow::~ChangeHistoryWindow() = default;

} // namespace vornkit
