/*
 * Shows status popups one at a time, each driven by a single timer in two phases. ShowMessage
 * filters by level, dismisses the current popup and creates the next, whose constructor sizes,
 * places and shows it. The timer first slides the inner frame in, then is rewired to wait and
 * close. theInstance tracks the current popup.
 */
#include "console/notifydialog.h"

#include "console/agentsettings.h"
#include "console/displaymetrics.h"

#include "ui_notifydialog.h"

#include <QFontMetrics>

#include <algorithm>

int NotifyDialog::stayMs = 5000;

namespace {
NotifyDialog* theInstance = nullptr;

// The panel slides in by this many pixels a step, a step every kStepMs.
const int kStepPixels = 40;
const int kStepMs = 20;
// Levels at and above this one show whatever the setting says.
const int kAlwaysShown = 2;

void dismissCurrent()
{
    if (!theInstance)
        return;
    theInstance->hide();
    // OnClose gets here from the popup's own timer signal, so deletion has to wait until that call
    // has returned.
    theInstance->deleteLater();
    theInstance = nullptr;
}
}

NotifyDialog::NotifyDialog(const QString& text)
    : QDialog(nullptr)
    , theForm(new Ui::NotifyDialog)
{
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    theForm->setupUi(this);
    theForm->label->setPixmap(QPixmap());
    theForm->label->setScaledContents(true);
    theForm->label_3->setText(text);

    // One line's height of the whole text: a message that wraps gets no more room.
    const int textHeight = QFontMetrics(theForm->label_3->font()).boundingRect(text).height();
    theForm->frame->setFixedHeight(textHeight + theForm->label_2->height() + 15);
    setFixedHeight(theForm->frame->height());
    setFixedWidth(theForm->frame->width());

    // Only the frame moves; the window stays put and clips it. With a width of 300 the frame
    // starts at 380, reaches 20 after nine steps, and the tenth tick sets it to 0.
    theForm->frame->move(width() + 80, 0);
    const QRect area = primaryAvailableGeometry();
    move(area.right() - width(), area.top());

    theTimer.setInterval(kStepMs);
    connect(&theTimer, &QTimer::timeout, this, &NotifyDialog::OnTimeout);
    show();
    theTimer.start();
}

NotifyDialog::~NotifyDialog()
{
    // A replaced popup is destroyed after its successor is stored, and must not clear that
    // pointer.
    if (theInstance == this)
        theInstance = nullptr;
}

NotifyDialog* NotifyDialog::current()
{
    return theInstance;
}

void NotifyDialog::ShowMessage(const QString& text, int level)
{
    const int minimum = AgentSettings::integer(0, "minimum_notify_level");
    // With a setting of 5 the threshold is still 2; with 1, level 0 is dropped.
    if (level < std::min(minimum, kAlwaysShown))
        return;
    dismissCurrent();
    theInstance = new NotifyDialog(text);
}

void NotifyDialog::OnTimeout()
{
    const int x = theForm->frame->x();
    if (x >= kStepPixels) {
        theForm->frame->move(x - kStepPixels, 0);
        return;
    }
    theTimer.stop();
    disconnect(&theTimer, &QTimer::timeout, this, &NotifyDialog::OnTimeout);
    theTimer.setInterval(stayMs);
    connect(&theTimer, &QTimer::timeout, this, &NotifyDialog::OnClose);
    theTimer.start();
    theForm->frame->move(0, 0);
}

void NotifyDialog::OnClose()
{
    dismissCurrent();
}
