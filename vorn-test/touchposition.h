#pragma once

#include <QPointF>
#include <QVariant>

namespace vorntest {

// Where a source puts a contact: normalised over the contact's screen or TUIO surface (0..1),
// and the screen point in pixels as a QPointF, or an invalid variant when the source has none.
struct TouchPosition
{
    QPointF normalized;
    QVariant screen;
};

// Where a brush's label sits beside its contact.
enum BrushLabelPosition { LabelAbove = 0, LabelBeside = 1, LabelBelow = 2 };

} // namespace vorntest
