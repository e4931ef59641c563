#pragma once

// Predicates and small operations on touch maps, shared by the touch sources, the event-posting
// queue and the gesture handling. Pure functions of their arguments.

#include "vorn-gestures/recognition/gesturerecords.h"

// The same number of contacts, and every id of a present in b with the same state.
bool touchMapsMatch(const TouchMap& a, const TouchMap& b);
bool anyTouchDown(const TouchMap& touches);
// Every contact is up; true for an empty map.
bool allTouchesUp(const TouchMap& touches);
// Exactly one contact, and it is down.
bool isSingleTouchDown(const TouchMap& touches);
TouchMap touchesWithoutReleased(const TouchMap& touches);
TouchMap touchesWithoutPressed(const TouchMap& touches);
// The mean pressure of the contacts that report one; -1 when none does.
double averageTouchPressure(const TouchMap& touches);
// Not empty, and every contact reports a pressure.
bool allTouchesHavePressure(const TouchMap& touches);
// The mean of the contacts' screen positions; the zero vector for an empty map.
Vector2D touchesCentroid(const TouchMap& touches);
// The contact with the lowest id is of kind 2.
bool firstContactIsKind2(const TouchMap& touches);
