// The anchor mouse: after every contact has lifted, the pointer goes back to where it was
// before the touch. The same callback reloads the anchor and touch-over-IP settings on every
// configuration record and hands every digitiser record to touch-over-IP routing.

#include "console/agentsettings.h"
#include "console/mymainwindow.h"

#include <QCoreApplication>
#include <QCursor>

#include <algorithm>

namespace {
const int kDefaultSampleMs = 100;
const int kDefaultReturnMs = 500;

int orDefault(int value, int fallback)
{
    return value != 0 ? value : fallback;
}
}

void MyMainWindow::_AnchorMouseCallback(unsigned long context, _PointerEvent* record)
{
    // The registration ends (HXApiClose) before the window goes.
    if (MyMainWindow* window = theInstance)
        QCoreApplication::postEvent(window, new MyAnchorEvent(context, *record));
}

void MyMainWindow::AnchorMouseSettings()
{
    if (!anchorModesSet) {
        anchorSampleTimer.setSingleShot(false);
        anchorReturnTimer.setSingleShot(true);
        anchorModesSet = true;
        anchorTouching = false;
    }
    const int sampleMs = orDefault(AgentSettings::integer(0, "anchor_mouse.sample_time_ms"), kDefaultSampleMs);
    if (sampleMs != anchorSampleTimer.interval())
        anchorSampleTimer.setInterval(sampleMs);
    const int returnMs = orDefault(AgentSettings::integer(0, "anchor_mouse.return_time_ms"), kDefaultReturnMs);
    if (returnMs != anchorReturnTimer.interval())
        anchorReturnTimer.setInterval(returnMs);
    const bool enabled = AgentSettings::integer(0, "anchor_mouse.enabled") != 0;
    if (enabled && !anchorSampleTimer.isActive())
        anchorSampleTimer.start();
    else if (!enabled && anchorSampleTimer.isActive())
        anchorSampleTimer.stop();
}

void MyMainWindow::AnchorMouseCallback(unsigned long, _PointerEvent& record)
{
    if (record.type == _EventTypeConfiguration) {
        AnchorMouseSettings();
        TOIPSettings();
        if (anchorChecked.insert(record.hDevice).second)
            OnDisplayChange();
        return;
    }
    if (record.type != _EventTypeDigitiserEvent)
        return;
    TOIPEvent(record);
    const std::pair<unsigned char, unsigned char> contact(record.hDevice, record.stylus);
    if (record._pe._digitiserEvent.contactStatus & _DigitiserTip)
        anchorContacts.insert(contact);
    else
        anchorContacts.erase(contact);
    const bool touching = !anchorContacts.empty();
    if (touching == anchorTouching)
        return;
    anchorTouching = touching;
    if (touching)
        anchorReturnTimer.stop();
    else
        anchorReturnTimer.start();
}

void MyMainWindow::OnAnchorSampleTimer()
{
    if (anchorTouching || anchorReturnTimer.isActive())
        return;
    anchorPrevious = anchorLatest;
    anchorLatest = QCursor::pos();
    anchorSamples = std::min(anchorSamples + 1, 2);
}

void MyMainWindow::OnAnchorReturnTimer()
{
    if (!anchorSampleTimer.isActive())
        return;
    // The latest sample may have been taken after the touch began moving the pointer, so the
    // one before it is preferred; a position never sampled is no place to go back to.
    if (anchorSamples >= 2)
        QCursor::setPos(anchorPrevious);
    else if (anchorSamples == 1)
        QCursor::setPos(anchorLatest);
}
