#pragma once

#include "appkit/tuioclient/tuiolistener.h"

namespace TUIO {
class TuioClient;
}

namespace vorntest {

class QtPaintWidget;

// Draws the cursors of a TUIO source as contacts of the paint widget, device -1 ("TUIO" in the
// log), numbered by their cursor ids and always mapped onto the whole widget. Its callbacks run
// on the client's receive thread and only post to the widget.
class TuioPainter : public TUIO::TuioListener
{
public:
    // Neither is owned; the painter listens to the client until it is destroyed.
    TuioPainter(TUIO::TuioClient* client, QtPaintWidget* paintWidget);
    ~TuioPainter() override;

    TuioPainter(const TuioPainter&) = delete;
    TuioPainter& operator=(const TuioPainter&) = delete;

    void addTuioObject(TUIO::TuioObject* object) override;
    void updateTuioObject(TUIO::TuioObject* object) override;
    void removeTuioObject(TUIO::TuioObject* object) override;
    void addTuioCursor(TUIO::TuioCursor* cursor) override;
    void updateTuioCursor(TUIO::TuioCursor* cursor) override;
    void removeTuioCursor(TUIO::TuioCursor* cursor) override;
    void refresh(TUIO::TuioTime frameTime) override;

    // Lifts every cursor the client holds now (main thread).
    void removeAllRenderedTuioCursors();

private:
    TUIO::TuioClient* const theClient;
    QtPaintWidget* const thePaintWidget;
};

} // namespace vorntest
