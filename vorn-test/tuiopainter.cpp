/*
 * Turns a TUIO client's cursor callbacks into the paint widget's posted contact changes. The
 * cursor id serves as the touch id throughout, so an update or a removal reaches the brush that
 * the add started. The painter is registered from its constructor to its destructor, and both use
 * the client, so the client has to outlive it.
 */
#include "vorn-test/tuiopainter.h"

#include "vorn-test/paintbrush.h"
#include "vorn-test/qtpaintwidget.h"
#include "vorn-test/touchposition.h"

#include "appkit/tuioclient/tuioclient.h"

#include <QCoreApplication>

namespace vorntest {

namespace {
constexpr int kTuioDevice = -1;

// No screen point: a TUIO surface maps onto the whole widget, scaled or not.
TouchPosition positionOf(const TUIO::TuioCursor& cursor)
{
    return TouchPosition{QPointF(double(cursor.getX()), double(cursor.getY())), QVariant()};
}
} // namespace

TuioPainter::TuioPainter(TUIO::TuioClient* client, QtPaintWidget* paintWidget)
    : theClient(client), thePaintWidget(paintWidget)
{
    theClient->addTuioListener(this);
}

TuioPainter::~TuioPainter()
{
    theClient->removeTuioListener(this);
}

// Objects leave no stroke, and cursor changes are posted as they come, so the end of a frame needs
// no work.
void TuioPainter::addTuioObject(TUIO::TuioObject*) {}
void TuioPainter::updateTuioObject(TUIO::TuioObject*) {}
void TuioPainter::removeTuioObject(TUIO::TuioObject*) {}
void TuioPainter::refresh(TUIO::TuioTime) {}

void TuioPainter::addTuioCursor(TUIO::TuioCursor* cursor)
{
    thePaintWidget->addTouch(kTuioDevice, cursor->getCursorID(), positionOf(*cursor),
                             QCoreApplication::translate("TuioPainter", "Scaled TUIO cursor"), LabelAbove,
                             PaintBrush::kNoPressure, false);
}

void TuioPainter::updateTuioCursor(TUIO::TuioCursor* cursor)
{
    thePaintWidget->updateTouch(kTuioDevice, cursor->getCursorID(), positionOf(*cursor), PaintBrush::kNoPressure);
}

void TuioPainter::removeTuioCursor(TUIO::TuioCursor* cursor)
{
    thePaintWidget->removeTouch(kTuioDevice, cursor->getCursorID());
}

void TuioPainter::removeAllRenderedTuioCursors()
{
    // These releases queue behind the adds already posted, so a cursor whose press is still
    // waiting is lifted too.
    for (const TUIO::TuioCursor& cursor : theClient->getTuioCursors())
        thePaintWidget->removeTouch(kTuioDevice, cursor.getCursorID());
}

} // namespace vorntest
