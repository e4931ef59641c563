#pragma once

#include "vorn-gestures/recognition/gesturerecords.h"
#include "vornpointerevent.h"

// The gesture record that goes back to the driver for one recogniser report: type 0x8000, the
// device handle of the touch source (0 for TUIO), the type, state, swipe direction and edge, the
// scale, rotation and velocity as 32-bit floats and the six start and current pixels as 16-bit
// values; every other byte 0.
_PointerEvent makeGestureRecord(unsigned char device, int type, int state, const HXGestureData& data);
