#pragma once

// The words that relate gestures and actions: reverse gestures, edge-swipe bases, the classes of
// actions, tap gestures and multi-finger gesture types. Names compare exactly; lookups that miss
// give the empty text, the empty set, false or the type unchanged.

#include <QSet>
#include <QString>

// The gesture that undoes this one ("swipe three fingers down" for "... up"); empty for none.
// An edge swipe's reverse is the plain two-finger swipe the other way.
QString reverseGesture(const QString& gesture);
// The plain swipe that the same movement as an edge swipe also gives; empty for other gestures.
QSet<QString> edgeSwipeBaseGestures(const QString& gesture);
// The action itself when it is a system gesture action (Mission Control and the like), else empty.
QString systemGestureActionName(const QString& action);
bool isNotificationCenterAction(const QString& action);
bool isClickAction(const QString& action);
bool isTapGesture(const QString& gesture);
bool isContinuousAction(const QString& action);
bool isOneShotAction(const QString& action);
// Empty for a one-shot action, else the action ("smart zoom" is one-shot as well as continuous).
QString continuousActionOrEmpty(const QString& action);
// 0 for a gesture type of several fingers, else the type.
int singleFingerGestureType(int type);
