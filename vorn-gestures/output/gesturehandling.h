#pragma once

// The gesture handling of the event-posting thread: what each queued touch entry becomes. The
// worker hands every entry it takes from the touch queue to the handler in place, by default
// handleTouchEntry.

#include "vorn-gestures/recognition/gesturerecords.h"

#include <functional>

// One recogniser update of one touch source: its effective gesture names, action, dispatch and the
// trackpad event of the step. Event-posting thread only.
void handleTouchEntry(const TouchMap& touches, HXGestureType type, HXGestureState state, qint32 webBrowserFlag,
                      const HXGestureData& data);

// Tests take the entries themselves: the handler in place of handleTouchEntry; null restores it.
using TouchEntryHandler = std::function<void(const TouchMap& touches, HXGestureType type, HXGestureState state,
                                             qint32 webBrowserFlag, const HXGestureData& data)>;
void setTouchEntryHandler(TouchEntryHandler handler);
// What the worker calls for each entry.
void dispatchTouchEntry(const TouchMap& touches, HXGestureType type, HXGestureState state, qint32 webBrowserFlag,
                        const HXGestureData& data);
