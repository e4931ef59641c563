#include "vorn-gestures/recognition/touchmaps.h"

#include <algorithm>

bool touchMapsMatch(const TouchMap& a, const TouchMap& b)
{
    if (a.size() != b.size())
        return false;
    for (auto contact = a.cbegin(); contact != a.cend(); ++contact) {
        const auto other = b.constFind(contact.key());
        if (other == b.cend() || other->state != contact->state)
            return false;
    }
    return true;
}

bool anyTouchDown(const TouchMap& touches)
{
    return std::any_of(touches.cbegin(), touches.cend(), [](const HXStylus& s) { return s.state == HXStylusDown; });
}

bool allTouchesUp(const TouchMap& touches)
{
    return std::all_of(touches.cbegin(), touches.cend(), [](const HXStylus& s) { return s.state == HXStylusUp; });
}

bool isSingleTouchDown(const TouchMap& touches)
{
    return touches.size() == 1 && touches.first().state == HXStylusDown;
}

namespace {
TouchMap withoutState(const TouchMap& touches, qint32 state)
{
    TouchMap kept;
    for (auto contact = touches.cbegin(); contact != touches.cend(); ++contact) {
        if (contact->state != state)
            kept.insert(contact.key(), *contact);
    }
    return kept;
}
}

TouchMap touchesWithoutReleased(const TouchMap& touches)
{
    return withoutState(touches, HXStylusUp);
}

TouchMap touchesWithoutPressed(const TouchMap& touches)
{
    return withoutState(touches, HXStylusDown);
}

double averageTouchPressure(const TouchMap& touches)
{
    double sum = 0;
    int count = 0;
    for (const HXStylus& contact : touches) {
        if (contact.pressure != -1) {
            sum += contact.pressure;
            ++count;
        }
    }
    return count == 0 ? -1 : sum / count;
}

bool allTouchesHavePressure(const TouchMap& touches)
{
    return !touches.isEmpty()
           && std::none_of(touches.cbegin(), touches.cend(), [](const HXStylus& s) { return s.pressure == -1; });
}

Vector2D touchesCentroid(const TouchMap& touches)
{
    if (touches.isEmpty())
        return kZeroVector;
    Vector2D sum = kZeroVector;
    for (const HXStylus& contact : touches)
        sum += contact.screenPosition;
    return sum * (1.0 / touches.size());
}

bool firstContactIsKind2(const TouchMap& touches)
{
    return !touches.isEmpty() && touches.first().kind == HXStylusKindTablet;
}
