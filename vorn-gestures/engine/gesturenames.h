#pragma once

// The names under which the user assigns actions to a recognised gesture. Each report gets a
// primary name, looked up first, and a secondary one, the other name of the same movement
// ("two finger drag" and "swipe two fingers up"); which comes first is the user's "separate"
// and "use ... swipes" choice. Directional names are latched, so that a gesture does not
// flicker between names from one update to the next.

#include "vorn-gestures/recognition/gesturerecords.h"
#include "vorn-gestures/recognition/osxgesturestate.h"

#include <QString>

// Holds the latches between reports; one per event-posting thread, used by that thread alone.
class GestureNameResolver
{
public:
    // The primary name of a report (empty when the type has none) and, in secondary, the other
    // one. fingerCount is the number of contacts of the report's touch map.
    QString effectiveGestureName(int type, QString& secondary, int fingerCount, HXGestureData data);

    // The squeeze-and-splay step: the latch moves to squeezeName or splayName only once the scale
    // has changed by more than threshold against the latched direction.
    QString squeezeSplayName(double threshold, const HXGestureData& data, QString& secondary, const QString& squeezeName,
                             const QString& splayName, const QString& combinedName, const char* separateOption);

private:
    QString swipeName(int type, const HXGestureData& data, QString& secondary);
    QString edgeSwipeName(int type, const HXGestureData& data, QString& secondary, bool& edge);
    void decideEdge(const char* option, const HXGestureData& data);

    QString thePinchLatch;
    QString theRotateLatch;
    double theRotateReference = 0;
    QString theSqueezeLatch;
    double theSqueezeTotal = 0;
    QString theSwipeLatch;
    int theEdgeLatch = 0; // 1: the drag started at the left edge, 2: at the right edge
    bool theEdgeDecided = false;
    int theLastFingerCount = 0;
};

// Direction code 1 to 4 stores the left, right, up or down name in latch; 0 keeps the latch;
// the latch is returned. Any other code leaves it and gives the empty text.
QString swipeDirectionName(int direction, QString& latch, const QString& left, const QString& right, const QString& up,
                           const QString& down);

// The name and phase of a step from the names of this update and the previous one: began on a
// new name, ended (with the previous name) when the name went, changed otherwise; with both
// names empty the name is left as it was.
void gesturePhaseFromNames(QString& name, OSX_GestureState& phase, const QString& newName, const QString& previousName);
